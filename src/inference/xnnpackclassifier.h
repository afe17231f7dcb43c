#pragma once

#include "classifier.h"

namespace inference
{
/// Thrown when the fast engine lacks an operator or a form of one; the reference engine may
/// still run the model.
class Unsupported : public Error
{
public:
    using Error::Error;
};

/// XNNPACK's CPU kernels on one thread, for the operators of ordinary image classifiers. A
/// quantised model runs in float: its constants are dequantised once at load, its uint8 input is
/// dequantised before the run, and its output comes back as reals.
std::unique_ptr<Classifier> loadFastClassifier(const std::vector<std::uint8_t> &bytes);
} // namespace inference
