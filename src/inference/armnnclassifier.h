#pragma once

#include "classifier.h"

namespace inference
{
/// Arm NN's TensorFlow Lite parser on its reference CPU backend: every operator it knows, slowly.
std::unique_ptr<Classifier> loadReferenceClassifier(const std::vector<std::uint8_t> &bytes);
} // namespace inference
