#pragma once

#include "classifier.h"

/// Loads the model file at `path` with the engines of libAppInference.so, which is loaded on the
/// first call (any thread): a start that runs no model maps none of the engines' libraries.
/// Throws inference::Error, also when the engines cannot be loaded.
std::unique_ptr<inference::Classifier> loadClassifierOnDemand(const std::string &path);
