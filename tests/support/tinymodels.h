/*
 * Builds TensorFlow Lite model files in memory, along with plain test images to feed them. One
 * model is written by hand in a single function; the other is put together through a graph writer
 * whose methods add tensors and operators and hand back tensor indexes that later calls take as
 * inputs. Layers therefore have to be added in the order data flows, and serialising comes last.
 * Tensors refer to buffers, and operators to tensors and operator codes, by position in lists, so
 * the order of those lists is part of the format. In the uint8 form a quantisation record is kept
 * beside the tensors, because bias and averaging layers derive theirs from earlier ones.
 */
#pragma once

#include "tflite_model_generated.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

/// Small TensorFlow Lite models written at test time with the format's own FlatBuffers builder.
namespace TinyModels
{
// Chooses the element type of the image, weights and activations, and whether quantisation
// parameters are written at all.
enum class Kind { Float32, UInt8 };

/// An image classifier that averages each colour channel over its whole edge x edge input:
/// AVERAGE_POOL_2D over the image, then RESHAPE to [1, 3]. Output 0 is the mean red, 1 green,
/// 2 blue. The uint8 form takes pixels 0..255 with scale 1/255 and zero point `zeroPoint` on
/// every tensor (pooling keeps its quantisation), so a real mean of m/255 reads q = m + zp.
inline QByteArray averagePoolClassifier(Kind kind, int edge = 8, float scale = 1.0f / 255.0f, int zeroPoint = 0)
{
    flatbuffers::FlatBufferBuilder b;
    const bool quantised = kind == Kind::UInt8;
    const auto type = quantised ? tflite::TensorType_UINT8 : tflite::TensorType_FLOAT32;
    // The float form returns a null offset, which makes the builder leave the quantisation field
    // out of the tensor.
    const auto quant = [&] {
        if (!quantised)
            return flatbuffers::Offset<tflite::QuantizationParameters>();
        return tflite::CreateQuantizationParameters(b,
            0,
            0,
            b.CreateVector(std::vector<float> { scale }),
            b.CreateVector(std::vector<int64_t> { zeroPoint }));
    };
    // Child vectors and strings are arguments, so they are finished before CreateTensor opens its
    // own table; FlatBuffers does not allow building one inside the other. Buffer 0 marks a tensor
    // without constant data.
    const auto tensor = [&](std::vector<int> shape, const char *name) {
        return tflite::CreateTensor(b, b.CreateVector(shape), type, 0, b.CreateString(name), quant());
    };
    // The braces evaluate left to right, so image, pooled and scores get indexes 0, 1 and 2, which
    // the operators and the graph's inputs and outputs use below.
    std::vector<flatbuffers::Offset<tflite::Tensor>> tensors { tensor({ 1, edge, edge, 3 }, "image"),
        tensor({ 1, 1, 1, 3 }, "pooled"),
        tensor({ 1, 3 }, "scores") };
    // With VALID padding and a window as large as the image there is exactly one position: (edge -
    // edge) / 1 + 1 = 1, hence the 1x1 pooled shape.
    const auto pool = tflite::CreatePool2DOptions(b, tflite::Padding_VALID, 1, 1, edge, edge);
    const auto reshape = tflite::CreateReshapeOptions(b, b.CreateVector(std::vector<int> { 1, 3 }));
    // The first number of an operator is its place in `codes`, so 0 is pooling and 1 is reshaping.
    // Operators run in list order, and pooling has to fill tensor 1 before RESHAPE reads it.
    std::vector<flatbuffers::Offset<tflite::Operator>> ops {
        tflite::CreateOperator(b,
            0,
            b.CreateVector(std::vector<int> { 0 }),
            b.CreateVector(std::vector<int> { 1 }),
            tflite::BuiltinOptions_Pool2DOptions,
            pool.Union()),
        tflite::CreateOperator(b,
            1,
            b.CreateVector(std::vector<int> { 1 }),
            b.CreateVector(std::vector<int> { 2 }),
            tflite::BuiltinOptions_ReshapeOptions,
            reshape.Union()),
    };
    // The operator is given twice because the schema has an older 8-bit field and a wider newer
    // one; both must name the same operator.
    std::vector<flatbuffers::Offset<tflite::OperatorCode>> codes {
        tflite::CreateOperatorCode(b,
            tflite::BuiltinOperator_AVERAGE_POOL_2D,
            0,
            1,
            tflite::BuiltinOperator_AVERAGE_POOL_2D),
        tflite::CreateOperatorCode(b, tflite::BuiltinOperator_RESHAPE, 0, 1, tflite::BuiltinOperator_RESHAPE),
    };
    const auto graph = tflite::CreateSubGraph(b,
        b.CreateVector(tensors),
        b.CreateVector(std::vector<int> { 0 }),
        b.CreateVector(std::vector<int> { 2 }),
        b.CreateVector(ops),
        b.CreateString("main"));
    // By the format's convention buffer 0 is empty, and tensors without constant data point at it.
    std::vector<flatbuffers::Offset<tflite::Buffer>> buffers { tflite::CreateBuffer(b) };
    const auto model = tflite::CreateModel(b,
        3,
        b.CreateVector(codes),
        b.CreateVector(std::vector<flatbuffers::Offset<tflite::SubGraph>> { graph }),
        b.CreateString("average colour"),
        b.CreateVector(buffers));
    tflite::FinishModelBuffer(b, model);
    // Copies the bytes, since the builder's memory goes when the function returns.
    return QByteArray(reinterpret_cast<const char *>(b.GetBufferPointer()), static_cast<qsizetype>(b.GetSize()));
}

// Replaces what the file held; a short write counts as failure, not only a failed open.
inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// An image of `colour`, with its left `otherShare` (0..1) of columns in `other`.
inline QImage image(QColor colour, int width = 64, int height = 48, QColor other = Qt::black, double otherShare = 0)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    // The product is truncated: width 64 with a share of 0.3 gives 19.2, so columns 0 to 18 take
    // `other`. A share of 0 leaves the loop without work.
    const int split = static_cast<int>(width * otherShare);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < split; ++x)
            img.setPixelColor(x, y, other);
    return img;
}

// Encodes through an in-memory device, so no file is needed. A null image saves nothing and gives
// an empty array.
inline QByteArray png(const QImage &img)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}
} // namespace TinyModels

namespace TinyModels
{
/// A MobileNet-v2-shaped classifier with random weights: a 3x3 stride-2 stem, inverted residual
/// blocks (1x1 expand + RELU6, 3x3 depthwise + RELU6, 1x1 project, ADD when the shape allows),
/// MEAN over height and width, FULLY_CONNECTED and SOFTMAX. `blocks` lists (expansion, output
/// channels, stride). The uint8 form quantises weights per tensor and every activation with a
/// fixed generous range, as a converter would from calibration.
struct Block {
    // Multiplies the block's input channels for the depthwise step; 1 leaves out the expanding
    // convolution.
    int expansion;
    int channels;
    // Applied by the depthwise step alone. A block can have a shortcut ADD only with stride 1,
    // since otherwise its input and output differ in size.
    int stride;
};

// The four blocks of stride 2, with the stem's own, halve the image five times: an edge of 224
// goes 112, 56, 28, 14, 7. The list is built on first use and lives until the program ends, so the
// reference may be kept.
inline const std::vector<Block> &mobileNetV2Blocks()
{
    static const std::vector<Block> blocks { { 1, 16, 1 },
        { 6, 24, 2 },
        { 6, 24, 1 },
        { 6, 32, 2 },
        { 6, 32, 1 },
        { 6, 32, 1 },
        { 6, 64, 2 },
        { 6, 64, 1 },
        { 6, 64, 1 },
        { 6, 64, 1 },
        { 6, 96, 1 },
        { 6, 96, 1 },
        { 6, 96, 1 },
        { 6, 160, 2 },
        { 6, 160, 1 },
        { 6, 160, 1 },
        { 6, 320, 1 } };
    return blocks;
}

// Collects a graph layer by layer. Layer methods take and return indexes into `m_tensors`, and the
// caller supplies output shapes, which must agree with what the operator computes. Offsets kept in
// the lists belong to `m_b` alone, so indexes and offsets cannot be carried to another writer.
class GraphWriter
{
public:
    GraphWriter(Kind kind, unsigned seed)
        : m_quantised(kind == Kind::UInt8)
        , m_random(seed)
    {
        // Takes place 0 for the empty buffer before any weights are stored, because tensors filled
        // at run time name buffer 0.
        m_buffers.push_back(tflite::CreateBuffer(m_b));
    }

    // Real values an activation is expected to take. It matters only for the uint8 form; values
    // outside it saturate.
    struct Range {
        float lo;
        float hi;
    };
    static constexpr Range kRelu6 { 0.0f, 6.0f };
    static constexpr Range kWide { -8.0f, 8.0f };

    int activation(std::vector<int> shape, Range range, const char *name)
    {
        return addTensor(std::move(shape),
            m_quantised ? tflite::TensorType_UINT8 : tflite::TensorType_FLOAT32,
            range,
            0,
            name);
    }
    // The range spans 2, so quantFor() gives scale 2/255 and zero point 128: byte 0 reads about
    // -1.004 and byte 255 about 0.996.
    int input(int edge)
    {
        // uint8 pixels map to (q - 128) / 127.5, near the float form's (v - 127.5) / 127.5.
        return addTensor({ 1, edge, edge, 3 },
            m_quantised ? tflite::TensorType_UINT8 : tflite::TensorType_FLOAT32,
            { -128.0f / 127.5f, 127.0f / 127.5f },
            0,
            "image");
    }
    // The filter must be added before the bias, whose scale comes from the filter's. The spread
    // follows the number of inputs per output: a 3x3 kernel over 3 channels gives sqrt(2/27),
    // about 0.27, which keeps activations from growing or fading through the layers. Without RELU6
    // the result may be negative, so it takes the wide range.
    int conv(int in, int inChannels, int outChannels, int kernel, int stride, bool relu6, std::vector<int> outShape)
    {
        const int filter =
            weights({ outChannels, kernel, kernel, inChannels }, std::sqrt(2.0f / (kernel * kernel * inChannels)));
        const int bias = biasFor(in, filter, outChannels);
        const int out = activation(std::move(outShape), relu6 ? kRelu6 : kWide, "conv");
        const auto options = tflite::CreateConv2DOptions(m_b,
            tflite::Padding_SAME,
            stride,
            stride,
            relu6 ? tflite::ActivationFunctionType_RELU6 : tflite::ActivationFunctionType_NONE);
        addOp(tflite::BuiltinOperator_CONV_2D,
            { in, filter, bias },
            out,
            tflite::BuiltinOptions_Conv2DOptions,
            options.Union());
        return out;
    }
    // Each channel is filtered on its own, so the filter's last dimension is the channel count and
    // only 9 inputs feed one output. The depth multiplier of 1 keeps the number of channels
    // unchanged.
    int depthwise(int in, int channels, int stride, std::vector<int> outShape)
    {
        const int filter = weights({ 1, 3, 3, channels }, std::sqrt(2.0f / 9.0f));
        const int bias = biasFor(in, filter, channels);
        const int out = activation(std::move(outShape), kRelu6, "dw");
        const auto options = tflite::CreateDepthwiseConv2DOptions(m_b,
            tflite::Padding_SAME,
            stride,
            stride,
            1,
            tflite::ActivationFunctionType_RELU6);
        addOp(tflite::BuiltinOperator_DEPTHWISE_CONV_2D,
            { in, filter, bias },
            out,
            tflite::BuiltinOptions_DepthwiseConv2DOptions,
            options.Union());
        return out;
    }
    int add(int a, int b, std::vector<int> shape)
    {
        // Two operands within -8..8 can sum to anything in -16..16, so the result gets twice the
        // wide range.
        const int out = activation(std::move(shape), { 2 * kWide.lo, 2 * kWide.hi }, "add");
        const auto options = tflite::CreateAddOptions(m_b);
        addOp(tflite::BuiltinOperator_ADD, { a, b }, out, tflite::BuiltinOptions_AddOptions, options.Union());
        return out;
    }
    int mean(int in, int channels)
    {
        // Names the buffer by the size of the list before it is added, so the push below must come
        // before any other buffer is stored.
        const int axes = addTensor({ 2 }, tflite::TensorType_INT32, {}, m_buffers.size(), "axes");
        std::vector<uint8_t> axesData(8);
        // In the [batch, height, width, channels] layout axes 1 and 2 are height and width. They
        // are dropped, not kept as 1, which leaves [1, channels].
        const int32_t values[2] = { 1, 2 };
        std::memcpy(axesData.data(), values, 8);
        m_buffers.push_back(tflite::CreateBuffer(m_b, m_b.CreateVector(axesData)));
        // Averaging keeps the input's quantisation.
        const int out = addTensorLike(in, { 1, channels }, "mean");
        const auto options = tflite::CreateReducerOptions(m_b, false);
        addOp(tflite::BuiltinOperator_MEAN, { in, axes }, out, tflite::BuiltinOptions_ReducerOptions, options.Union());
        return out;
    }
    // Expects the [1, inChannels] output of mean(). The weights have one row per class and the
    // bias one value per class.
    int fullyConnected(int in, int inChannels, int classes)
    {
        const int filter = weights({ classes, inChannels }, std::sqrt(1.0f / inChannels));
        const int bias = biasFor(in, filter, classes);
        const int out = activation({ 1, classes }, kWide, "logits");
        const auto options = tflite::CreateFullyConnectedOptions(m_b);
        addOp(tflite::BuiltinOperator_FULLY_CONNECTED,
            { in, filter, bias },
            out,
            tflite::BuiltinOptions_FullyConnectedOptions,
            options.Union());
        return out;
    }
    int softmax(int in, int classes)
    {
        // Range 0..255/256 gives scale 1/256 and zero point 0, the fixed output quantisation of a
        // uint8 softmax; 128 then reads 0.5.
        const int out = addTensor({ 1, classes },
            m_quantised ? tflite::TensorType_UINT8 : tflite::TensorType_FLOAT32,
            { 0.0f, 255.0f / 256.0f },
            0,
            "probabilities");
        const auto options = tflite::CreateSoftmaxOptions(m_b, 1.0f);
        addOp(tflite::BuiltinOperator_SOFTMAX, { in }, out, tflite::BuiltinOptions_SoftmaxOptions, options.Union());
        return out;
    }
    // Has to be the last call: it closes the builder, after which nothing more can be added. Codes
    // are written in `m_codes` order because addOp() stored positions in that list.
    QByteArray finish(int input, int output)
    {
        std::vector<flatbuffers::Offset<tflite::OperatorCode>> codes;
        for (const int code : m_codes)
            codes.push_back(
                tflite::CreateOperatorCode(m_b, static_cast<int8_t>(code), 0, 1, tflite::BuiltinOperator(code)));
        const auto graph = tflite::CreateSubGraph(m_b,
            m_b.CreateVector(m_tensors),
            m_b.CreateVector(std::vector<int> { input }),
            m_b.CreateVector(std::vector<int> { output }),
            m_b.CreateVector(m_ops),
            m_b.CreateString("main"));
        const auto model = tflite::CreateModel(m_b,
            3,
            m_b.CreateVector(codes),
            m_b.CreateVector(std::vector<flatbuffers::Offset<tflite::SubGraph>> { graph }),
            m_b.CreateString("generated"),
            m_b.CreateVector(m_buffers));
        tflite::FinishModelBuffer(m_b, model);
        return QByteArray(reinterpret_cast<const char *>(m_b.GetBufferPointer()),
            static_cast<qsizetype>(m_b.GetSize()));
    }

private:
    struct Quant {
        float scale = 0;
        int zero = 0;
    };
    // Maps reals to bytes as real = scale * (q - zero). The range is stretched to include 0 so
    // that 0 has a byte of its own. For -1..3 the scale is 4/255 and the zero point 63.75 rounded
    // to 64; 3 then lands on 191 + 64 = 255.
    static Quant quantFor(Range r)
    {
        const float lo = std::min(r.lo, 0.0f);
        const float hi = std::max(r.hi, 0.0f);
        Quant q;
        q.scale = (hi - lo) / 255.0f;
        q.zero = static_cast<int>(std::lround(-lo / q.scale));
        return q;
    }
    // Appends a tensor and returns its index. `fixed` takes precedence over `range`, for tensors
    // whose quantisation follows from their data or from other tensors.
    int addTensor(std::vector<int> shape,
        tflite::TensorType type,
        Range range,
        std::size_t buffer,
        const char *name,
        std::optional<Quant> fixed = std::nullopt)
    {
        flatbuffers::Offset<tflite::QuantizationParameters> quant;
        Quant q;
        if (m_quantised && (type == tflite::TensorType_UINT8 || type == tflite::TensorType_INT32)) {
            q = fixed ? *fixed : quantFor(range);
            quant = tflite::CreateQuantizationParameters(m_b,
                0,
                0,
                m_b.CreateVector(std::vector<float> { q.scale }),
                m_b.CreateVector(std::vector<int64_t> { q.zero }));
        }
        // Stored for float tensors too, as an unused zero record, so that `m_quants` and
        // `m_tensors` share their indexes.
        m_quants.push_back(q);
        m_tensors.push_back(tflite::CreateTensor(m_b,
            m_b.CreateVector(shape),
            type,
            static_cast<uint32_t>(buffer),
            m_b.CreateString(name),
            quant));
        return static_cast<int>(m_tensors.size()) - 1;
    }
    int addTensorLike(int other, std::vector<int> shape, const char *name)
    {
        return addTensor(std::move(shape),
            m_quantised ? tflite::TensorType_UINT8 : tflite::TensorType_FLOAT32,
            {},
            0,
            name,
            m_quants[static_cast<std::size_t>(other)]);
    }
    // Draws the same numbers for both kinds, so with one seed and shape the uint8 weights are the
    // rounded float ones.
    int weights(std::vector<int> shape, float spread)
    {
        std::size_t count = 1;
        for (const int d : shape)
            count *= static_cast<std::size_t>(d);
        std::normal_distribution<float> normal(0.0f, spread);
        std::vector<float> values(count);
        float lo = 0;
        float hi = 0;
        for (float &v : values) {
            v = normal(m_random);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        std::vector<uint8_t> data;
        std::optional<Quant> q;
        if (m_quantised) {
            q = quantFor({ lo, hi });
            // The clamp matters because both roundings can go up: a zero point of 63.5 becomes 64
            // and a top value of 191.5 becomes 192, together 256, which would wrap to 0 in a byte.
            for (const float v : values)
                data.push_back(static_cast<uint8_t>(std::clamp<long>(std::lround(v / q->scale) + q->zero, 0, 255)));
        } else {
            data.resize(count * 4);
            std::memcpy(data.data(), values.data(), data.size());
        }
        m_buffers.push_back(tflite::CreateBuffer(m_b, m_b.CreateVector(data)));
        return addTensor(std::move(shape),
            m_quantised ? tflite::TensorType_UINT8 : tflite::TensorType_FLOAT32,
            {},
            m_buffers.size() - 1,
            "weights",
            q);
    }
    int biasFor(int input, int filter, int count)
    {
        std::uniform_real_distribution<float> uniform(-0.1f, 0.1f);
        std::vector<uint8_t> data(static_cast<std::size_t>(count) * 4);
        std::optional<Quant> q;
        // Integer kernels add the bias straight to sums of input times weight, so its scale must
        // be the product of both scales, with zero point 0. With 6/255 and 0.01, a bias of 0.1 is
        // stored as 425.
        if (m_quantised)
            q = Quant { m_quants[static_cast<std::size_t>(input)].scale
                    * m_quants[static_cast<std::size_t>(filter)].scale,
                0 };
        for (int i = 0; i < count; ++i) {
            const float v = uniform(m_random);
            if (m_quantised) {
                const auto iv = static_cast<int32_t>(std::lround(v / q->scale));
                std::memcpy(data.data() + i * 4, &iv, 4);
            } else {
                std::memcpy(data.data() + i * 4, &v, 4);
            }
        }
        m_buffers.push_back(tflite::CreateBuffer(m_b, m_b.CreateVector(data)));
        return addTensor({ count },
            m_quantised ? tflite::TensorType_INT32 : tflite::TensorType_FLOAT32,
            {},
            m_buffers.size() - 1,
            "bias",
            q);
    }
    void addOp(tflite::BuiltinOperator code,
        std::vector<int> inputs,
        int output,
        tflite::BuiltinOptions type,
        flatbuffers::Offset<void> options)
    {
        auto found = std::find(m_codes.begin(), m_codes.end(), int(code));
        // Each operator kind is listed once and reused by index. The iterator is taken from
        // insert(), as growing the vector invalidates the old one.
        if (found == m_codes.end())
            found = m_codes.insert(m_codes.end(), int(code));
        m_ops.push_back(tflite::CreateOperator(m_b,
            static_cast<uint32_t>(found - m_codes.begin()),
            m_b.CreateVector(inputs),
            m_b.CreateVector(std::vector<int> { output }),
            type,
            options));
    }

    bool m_quantised;
    std::mt19937 m_random;
    flatbuffers::FlatBufferBuilder m_b;
    std::vector<flatbuffers::Offset<tflite::Buffer>> m_buffers;
    std::vector<flatbuffers::Offset<tflite::Tensor>> m_tensors;
    std::vector<Quant> m_quants;
    std::vector<flatbuffers::Offset<tflite::Operator>> m_ops;
    std::vector<int> m_codes;
};

/// The classifier described above; `blocks` empty gives the stem, MEAN and the head only.
inline QByteArray
mobileNetShaped(Kind kind, int edge, const std::vector<Block> &blocks, int classes = 1001, unsigned seed = 7)
{
    GraphWriter w(kind, seed);
    const int input = w.input(edge);
    // Rounds up as SAME padding with stride 2 does: 224 gives 112, 225 gives 113.
    int size = (edge + 1) / 2;
    int channels = 32;
    int x = w.conv(input, 3, channels, 3, 2, true, { 1, size, size, channels });
    for (const Block &block : blocks) {
        const int wide = channels * block.expansion;
        int h = x;
        // Without expansion the depthwise step reads the block's input directly, since `wide` then
        // equals `channels`.
        if (block.expansion != 1)
            h = w.conv(x, channels, wide, 1, 1, true, { 1, size, size, wide });
        // Rounds up again: 7 with stride 2 gives 4. For block (6, 24, 2) entered with size 112 and
        // 16 channels, `wide` is 96 and the output is 56x56x24.
        const int next = (size + block.stride - 1) / block.stride;
        h = w.depthwise(h, wide, block.stride, { 1, next, next, wide });
        h = w.conv(h, wide, block.channels, 1, 1, false, { 1, next, next, block.channels });
        // `x` still holds the block's input here; it may be replaced only after the shortcut has
        // been added.
        if (block.stride == 1 && block.channels == channels)
            h = w.add(x, h, { 1, next, next, channels });
        x = h;
        size = next;
        channels = block.channels;
    }
    const int pooled = w.mean(x, channels);
    const int logits = w.fullyConnected(pooled, channels, classes);
    // The softmax is added while the arguments are evaluated, so it is in the graph before
    // finish() writes it.
    return w.finish(input, w.softmax(logits, classes));
}
} // namespace TinyModels
