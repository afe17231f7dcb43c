#pragma once

#include "classifier.h"

/// The entry point of libAppInference.so: the engines behind loadClassifier, loaded by the
/// application when it first runs a model.
namespace inference
{
struct Module {
    std::unique_ptr<Classifier> (*loadFile)(const std::string &path, Engine engine);
};
} // namespace inference

extern "C" const inference::Module *appInferenceModule();
