#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

/// Runs an image classifier stored as a TensorFlow Lite model. Plain C++ with no toolkit types,
/// so a worker thread can own it; one object serves one thread at a time.
namespace inference
{
enum class ElementType { Float32, UInt8, Other };

struct TensorDesc {
    std::vector<int> shape;
    ElementType type = ElementType::Other;
    /// "float32", "uint8", ...: the format's own name for the element type.
    std::string typeName;
    /// Linear quantisation (real = scale * (q - zeroPoint)); scale 0 when the tensor has none.
    float scale = 0.0f;
    std::int64_t zeroPoint = 0;
};

/// Any failure while checking, loading or running a model.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The largest model file accepted: bigger files are not image classifiers this device should load.
constexpr std::size_t kMaxModelBytes = std::size_t { 256 } * 1024 * 1024;

/// An empty text when `data` is a well-formed model (the format's identifier, a structure that
/// passes the FlatBuffers verifier, at least one subgraph with an input and an output, within
/// the size limit); otherwise why not.
std::string checkModel(const std::uint8_t *data, std::size_t size);
/// How many values the model's first output holds per image (its dimensions after the batch
/// multiplied), 0 when the model is not well formed or leaves a dimension open.
std::size_t outputCount(const std::uint8_t *data, std::size_t size);

class Classifier
{
public:
    virtual ~Classifier() = default;
    virtual const TensorDesc &input() const = 0;
    virtual const TensorDesc &output() const = 0;
    /// One inference. `values` fills the input tensor in its element order: reals for a float
    /// input, the integers 0..255 for a uint8 input. The output comes back as reals, a quantised
    /// output dequantised with its scale and zero point. Throws Error.
    virtual std::vector<float> run(const std::vector<float> &values) = 0;
    /// Which engine runs it, for logs and the benchmark.
    virtual std::string engineName() const = 0;
};

enum class Engine {
    /// The fast engine when it has every operator of the model, else the reference engine.
    Automatic,
    /// XNNPACK's kernels for the operators of ordinary classifiers, on one thread.
    Fast,
    /// Arm NN's TensorFlow Lite parser on its reference CPU backend: more operators, slowly.
    Reference,
};

/// Loads the model file at `path` (checked first with checkModel). Throws Error.
std::unique_ptr<Classifier> loadClassifier(const std::string &path, Engine engine = Engine::Automatic);
/// The same from bytes in memory.
std::unique_ptr<Classifier> loadClassifier(std::vector<std::uint8_t> bytes, Engine engine = Engine::Automatic);
} // namespace inference
