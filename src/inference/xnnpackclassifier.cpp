/*
 * Translates a TensorFlow Lite graph into an XNNPACK one and runs it in float32, whatever element
 * types the model stores. The constructor walks the operators through define(), which asks value()
 * for the graph value behind a tensor; constants are turned into reals on the way and kept in
 * m_constants. The finished graph becomes a runtime, which run() feeds from m_inputBuffer and
 * reads through m_outputBuffer. The bytes must have passed checkModel, because the constructor
 * follows the model's pointers without testing them. What the engine cannot express is thrown as
 * Unsupported, which lets the automatic choice fall back to the reference engine.
 */
#include "xnnpackclassifier.h"

#include "tflite_model_generated.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <xnnpack.h>

namespace inference
{
namespace
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The ids of the graph's two external values. They must stay below the count of 2 given to
    // xnn_create_subgraph.
    constexpr uint32_t kInputExternal = 0;
    constexpr uint32_t kOutputExternal = 1;

    std::string typeNameOf(tflite::TensorType type)
    {
        const char *name = tflite::EnumNameTensorType(type);
        std::string s = name ? name : "unknown";
        // FLOAT32 becomes "float32". The cast to unsigned char matters because std::tolower is
        // undefined for negative values other than EOF.
        for (char &c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    // Turns an XNNPACK status into an exception. Because it is Unsupported, a refusal while the
    // graph is being built sends Engine::Automatic on to the reference engine.
    void check(xnn_status status, const char *what)
    {
        if (status != xnn_status_success)
            throw Unsupported(
                std::string("The fast engine refused ") + what + " (" + std::to_string(int(status)) + ")");
    }

    // Expresses a fused activation as the lower and upper bound that XNNPACK's operators clamp
    // their result to. NONE becomes an infinite range, which changes nothing, and RELU6 turns 7.5
    // into 6. An activation that is no plain clamp, such as TANH, cannot be written this way and
    // is refused.
    std::pair<float, float> activationRange(tflite::ActivationFunctionType activation)
    {
        switch (activation) {
        case tflite::ActivationFunctionType_NONE:
            return { -kInf, kInf };
        case tflite::ActivationFunctionType_RELU:
            return { 0.0f, kInf };
        case tflite::ActivationFunctionType_RELU_N1_TO_1:
            return { -1.0f, 1.0f };
        case tflite::ActivationFunctionType_RELU6:
            return { 0.0f, 6.0f };
        default:
            throw Unsupported("The fast engine has no fused activation " + std::to_string(int(activation)));
        }
    }

    class XnnpackClassifier final : public Classifier
    {
    public:
        // Builds everything run() needs, or throws. The order matters: the model pointers come
        // first, then the descriptions read through them, then the graph, and the runtime last
        // because it is made from the finished graph.
        explicit XnnpackClassifier(std::vector<std::uint8_t> bytes)
            : m_bytes(std::move(bytes))
        {
            static std::once_flag once;
            // The status is static like the flag, so a later object, which skips the call, still
            // sees whether the one initialisation succeeded.
            static xnn_status initialised = xnn_status_uninitialized;
            std::call_once(once, [] {
                initialised = xnn_initialize(nullptr);
            });
            check(initialised, "to start");

            // These pointers lead into m_bytes rather than to copies, so m_bytes must not be
            // changed or resized while the object lives.
            m_model = tflite::GetModel(m_bytes.data());
            m_graph = m_model->subgraphs()->Get(0);
            m_tensors = m_graph->tensors();
            // The first input and the first output are the ones used; further ones get no buffer
            // in run().
            m_inputIndex = m_graph->inputs()->Get(0);
            m_outputIndex = m_graph->outputs()->Get(0);
            m_input = describe(m_inputIndex);
            m_output = describe(m_outputIndex);
            if (m_input.type == ElementType::Other)
                throw Unsupported("The fast engine takes float32 or uint8 input only");

            // The 2 reserves ids 0 and 1 for the input and output, which value() hands out by
            // name.
            check(xnn_create_subgraph(2, 0, &m_subgraph), "a new graph");
            // A constructor that throws runs no destructor: the graph goes here.
            try {
                const auto *ops = m_graph->operators();
                if (!ops || ops->size() == 0)
                    throw Unsupported("The model has no operators");
                // Nodes are added in the model's own operator order. Tensors need no pass of their
                // own, since value() defines them as operators mention them.
                for (const tflite::Operator *op : *ops)
                    define(op);
                // run() looks this entry up with at(), so a graph in which no operator mentioned
                // the output tensor is turned down here.
                if (m_values.find(m_outputIndex) == m_values.end())
                    throw Unsupported("No operator writes the model's output");
                // With a null thread pool the kernels run on the thread that calls run().
                check(xnn_create_runtime_v2(m_subgraph, nullptr, 0, &m_runtime), "the graph");
            } catch (...) {
                xnn_delete_subgraph(m_subgraph);
                m_subgraph = nullptr;
                throw;
            }
            // Counted in values, not bytes: both buffers hold floats even when the model's tensor
            // is uint8. A [1, 224, 224, 3] input takes 150528 of them.
            m_inputBuffer.resize(elementCount(m_inputIndex));
            m_outputBuffer.resize(elementCount(m_outputIndex));
        }

        ~XnnpackClassifier() override
        {
            // The runtime goes before the graph it was made from. m_constants is destroyed after
            // this body, so the constants outlive both.
            if (m_runtime)
                xnn_delete_runtime(m_runtime);
            if (m_subgraph)
                xnn_delete_subgraph(m_subgraph);
        }

        const TensorDesc &input() const override { return m_input; }
        const TensorDesc &output() const override { return m_output; }
        std::string engineName() const override { return "fast"; }

        // Brings the values into the graph's real scale, binds the two buffers and invokes the
        // runtime. The buffers belong to the object and are overwritten by the next call, so two
        // threads must not be in here at once; the caller receives a copy of the output.
        std::vector<float> run(const std::vector<float> &values) override
        {
            if (values.size() != m_inputBuffer.size())
                throw Error("The input holds " + std::to_string(values.size()) + " values, the model takes "
                    + std::to_string(m_inputBuffer.size()));
            // The graph computes in reals, so a quantised input is dequantised first. With scale
            // 0.0078125 and zero point 128, the value 192 becomes 0.0078125 * (192 - 128) = 0.5.
            // Rounding comes first because the stored type holds whole numbers. A float input, or
            // a uint8 one without a scale, is copied as it is.
            if (m_input.type == ElementType::UInt8 && m_input.scale > 0) {
                const auto zero = static_cast<float>(m_input.zeroPoint);
                for (std::size_t i = 0; i < values.size(); ++i)
                    m_inputBuffer[i] = m_input.scale * (std::round(values[i]) - zero);
            } else {
                std::copy(values.begin(), values.end(), m_inputBuffer.begin());
            }
            // The ids come from the map filled during construction and pair each buffer with its
            // external value.
            const xnn_external_value externals[] = { { m_values.at(m_inputIndex), m_inputBuffer.data() },
                { m_values.at(m_outputIndex), m_outputBuffer.data() } };
            // Setup binds the buffer addresses and has to come before the invocation.
            check(xnn_setup_runtime(m_runtime, 2, externals), "the run's buffers");
            check(xnn_invoke_runtime(m_runtime), "to run");
            return m_outputBuffer;
        }

    private:
        // Looks a tensor up with a range test, as the FlatBuffers vector itself checks its index
        // by assertion at most. The -1 of an absent optional input throws here, so callers test
        // for it beforehand.
        const tflite::Tensor *tensor(int index) const
        {
            if (index < 0 || !m_tensors || static_cast<flatbuffers::uoffset_t>(index) >= m_tensors->size())
                throw Error("The model names a tensor it does not have");
            return m_tensors->Get(static_cast<flatbuffers::uoffset_t>(index));
        }
        // Returns a tensor's shape, empty for a scalar or a tensor without one. A dimension of 0
        // or -1 is refused, because the graph and its buffers are sized once, at load time.
        std::vector<std::size_t> dims(int index) const
        {
            std::vector<std::size_t> out;
            if (const auto *shape = tensor(index)->shape()) {
                for (const int d : *shape) {
                    if (d <= 0)
                        throw Unsupported("The fast engine needs fixed tensor shapes");
                    out.push_back(static_cast<std::size_t>(d));
                }
            }
            return out;
        }
        std::size_t elementCount(int index) const
        {
            // Starting from 1 makes a scalar, whose shape is empty, count as one value.
            std::size_t n = 1;
            for (const std::size_t d : dims(index))
                n *= d;
            return n;
        }
        // Collects what callers may know about a tensor. It goes through dims(), so an open input
        // or output dimension already fails here, before any XNNPACK graph exists.
        TensorDesc describe(int index) const
        {
            const tflite::Tensor *t = tensor(index);
            TensorDesc d;
            for (const std::size_t v : dims(index))
                d.shape.push_back(static_cast<int>(v));
            d.typeName = typeNameOf(t->type());
            d.type = t->type() == tflite::TensorType_FLOAT32 ? ElementType::Float32
                : t->type() == tflite::TensorType_UINT8      ? ElementType::UInt8
                                                             : ElementType::Other;
            // One scale means per-tensor quantisation. A per-channel list does not fit a
            // TensorDesc, so scale stays 0, which run() reads as no conversion for the input.
            if (const auto *q = t->quantization(); q && q->scale() && q->scale()->size() == 1) {
                d.scale = q->scale()->Get(0);
                d.zeroPoint = q->zero_point() && q->zero_point()->size() > 0 ? q->zero_point()->Get(0) : 0;
            }
            return d;
        }
        // Returns the stored bytes of a tensor, or null when it has none. value() relies on that
        // null to tell a tensor computed at run time from a constant.
        const flatbuffers::Vector<uint8_t> *constantData(int index) const
        {
            const uint32_t buffer = tensor(index)->buffer();
            const auto *buffers = m_model->buffers();
            // By the format's convention buffer 0 is the empty one, shared by tensors that carry
            // no data.
            if (buffer == 0 || !buffers || buffer >= buffers->size())
                return nullptr;
            const auto *data = buffers->Get(buffer)->data();
            return data && data->size() > 0 ? data : nullptr;
        }
        /// A constant tensor as reals, dequantised with its (per-tensor or per-channel) parameters.
        std::vector<float> constantReals(int index) const
        {
            const auto *data = constantData(index);
            if (!data)
                throw Unsupported("A constant tensor has no data");
            const tflite::Tensor *t = tensor(index);
            const std::size_t count = elementCount(index);
            const std::vector<std::size_t> shape = dims(index);
            const auto *q = t->quantization();
            const auto *scales = q ? q->scale() : nullptr;
            const auto *zeros = q ? q->zero_point() : nullptr;
            // The dimension along which per-channel scales vary; a tensor without quantisation
            // gets 0, which then has no effect.
            const int axis = q ? q->quantized_dimension() : 0;
            std::size_t inner = 1;
            // Counts the elements between one step along the axis and the next. A filter [8, 3, 3,
            // 16] with axis 0 gives 3 * 3 * 16 = 144.
            for (std::size_t i = static_cast<std::size_t>(axis) + 1; i < shape.size(); ++i)
                inner *= shape[i];
            const std::size_t channels = axis >= 0 && static_cast<std::size_t>(axis) < shape.size() ? shape[axis] : 1;
            // Finds the scale and zero point of element i. Without scales it returns 1 and 0,
            // which leaves the stored number as it is.
            const auto param = [&](std::size_t i) -> std::pair<float, float> {
                if (!scales || scales->size() == 0)
                    return { 1.0f, 0.0f };
                // In that filter element 300 belongs to channel 300 / 144 = 2. In a depthwise
                // filter [1, 3, 3, 32] with axis 3, inner is 1 and element 37 belongs to 37 % 32 =
                // 5. A single scale serves all elements through index 0.
                std::size_t c = scales->size() == 1 ? 0 : (i / inner) % channels;
                // A list shorter than the axis, such as 4 scales for 8 channels, would otherwise
                // be read past its end.
                if (c >= scales->size())
                    throw Error("A tensor's quantisation does not fit its shape");
                // Missing zero points count as 0, the usual case for symmetric weights.
                const float zero = zeros && c < zeros->size() ? static_cast<float>(zeros->Get(c)) : 0.0f;
                return { scales->Get(c), zero };
            };
            std::vector<float> out(count);
            // The shape and the data are stored separately and the verifier does not compare them.
            // The loops below run to count, so the sizes must agree exactly: 10 int32 values need
            // 40 bytes.
            const auto need = [&](std::size_t width) {
                if (data->size() != count * width)
                    throw Error("A constant tensor's data does not fit its shape");
            };
            switch (t->type()) {
            case tflite::TensorType_FLOAT32:
                need(4);
                // Floats are copied as stored, and any quantisation parameters on the tensor are
                // left aside.
                std::memcpy(out.data(), data->data(), count * 4);
                break;
            case tflite::TensorType_UINT8:
                need(1);
                for (std::size_t i = 0; i < count; ++i) {
                    const auto [scale, zero] = param(i);
                    // With scale 0.5 and zero point 128, the byte 130 becomes 0.5 * (130 - 128) =
                    // 1.
                    out[i] = scale * (static_cast<float>(data->Get(static_cast<flatbuffers::uoffset_t>(i))) - zero);
                }
                break;
            case tflite::TensorType_INT8:
                need(1);
                for (std::size_t i = 0; i < count; ++i) {
                    const auto [scale, zero] = param(i);
                    // The buffer is declared as unsigned bytes, so the sign has to be restored
                    // first: the byte 254 stands for -2, and with scale 0.5 and zero point 0 it
                    // becomes -1.
                    out[i] = scale
                        * (static_cast<float>(static_cast<int8_t>(data->Get(static_cast<flatbuffers::uoffset_t>(i))))
                            - zero);
                }
                break;
            case tflite::TensorType_INT32: {
                need(4);
                for (std::size_t i = 0; i < count; ++i) {
                    int32_t v = 0;
                    // Copying the four bytes avoids any demand on the alignment of the data.
                    // Quantised biases commonly arrive in this type: 1500 with scale 0.001 becomes
                    // 1.5.
                    std::memcpy(&v, data->data() + i * 4, 4);
                    const auto [scale, zero] = param(i);
                    out[i] = scale * (static_cast<float>(v) - zero);
                }
                break;
            }
            default:
                throw Unsupported("The fast engine has no constants of type " + typeNameOf(t->type()));
            }
            return out;
        }
        // Reads a constant list of plain integers, such as the axes of MEAN, with no quantisation
        // applied. The length follows from the data, so 8 bytes give two entries. A list computed
        // at run time is refused, because the graph's layout has to be fixed when it is built.
        std::vector<int32_t> constantInts(int index) const
        {
            const auto *data = constantData(index);
            if (!data || tensor(index)->type() != tflite::TensorType_INT32 || data->size() % 4 != 0)
                throw Unsupported("The fast engine needs a constant int32 list here");
            std::vector<int32_t> out(data->size() / 4);
            std::memcpy(out.data(), data->data(), data->size());
            return out;
        }
        /// The graph value of tensor `index`, defined on first use.
        uint32_t value(int index)
        {
            // Returning the earlier id is what joins the operators: the one that writes a tensor
            // and those that read it must name the same value.
            if (const auto found = m_values.find(index); found != m_values.end())
                return found->second;
            const std::vector<std::size_t> shape = dims(index);
            const void *data = nullptr;
            if (constantData(index)) {
                // XNNPACK is given the address of these floats. When m_constants grows, the inner
                // vectors are moved and keep their storage, so addresses handed out earlier stay
                // valid. A constant must not be resized afterwards.
                m_constants.push_back(constantReals(index));
                data = m_constants.back().data();
            }
            // An ordinary tensor keeps the invalid id here, which asks XNNPACK to assign an
            // internal one. The model's input and output take the fixed ids that run() later binds
            // to buffers.
            uint32_t external = XNN_INVALID_VALUE_ID;
            uint32_t flags = 0;
            if (index == m_inputIndex) {
                external = kInputExternal;
                flags = XNN_VALUE_FLAG_EXTERNAL_INPUT;
            } else if (index == m_outputIndex) {
                external = kOutputExternal;
                flags = XNN_VALUE_FLAG_EXTERNAL_OUTPUT;
            }
            uint32_t id = XNN_INVALID_VALUE_ID;
            // The type is fp32 whatever the model says, which is why constants and input are
            // dequantised before they reach the graph.
            check(xnn_define_tensor_value(m_subgraph,
                      xnn_datatype_fp32,
                      shape.size(),
                      shape.data(),
                      data,
                      external,
                      flags,
                      &id),
                "a tensor");
            m_values.emplace(index, id);
            return id;
        }
        /// An intermediate value with no tensor of the model behind it.
        uint32_t scratch(const std::vector<std::size_t> &shape)
        {
            // The id is not entered in m_values, since no tensor index belongs to it; the caller
            // has to pass it on to the node that reads it.
            uint32_t id = XNN_INVALID_VALUE_ID;
            check(xnn_define_tensor_value(m_subgraph,
                      xnn_datatype_fp32,
                      shape.size(),
                      shape.data(),
                      nullptr,
                      XNN_INVALID_VALUE_ID,
                      0,
                      &id),
                "a tensor");
            return id;
        }

        // Adds the nodes for one operator. Each case reads the options and shapes, refuses forms
        // it cannot express, and then defines its node with ids from value(). A half-built graph
        // after a throw does no harm, as the constructor deletes it.
        void define(const tflite::Operator *op)
        {
            const auto *codes = m_model->operator_codes();
            if (!codes || op->opcode_index() >= codes->size())
                throw Error("The model names an operator it does not have");
            const tflite::OperatorCode *code = codes->Get(op->opcode_index());
            // Older files store the code in a one-byte field and leave the newer field at 0; newer
            // files put 127 in the old field when a code does not fit. The larger is right both
            // ways: 3 and 0 give 3, 127 and 130 give 130.
            const int opcode = std::max<int>(code->deprecated_builtin_code(), code->builtin_code());
            const auto *inputs = op->inputs();
            const auto *outputs = op->outputs();
            if (!inputs || !outputs || inputs->size() == 0 || outputs->size() != 1)
                throw Unsupported("An operator without the usual inputs and output");
            const int in = inputs->Get(0);
            const int out = outputs->Get(0);
            // A trailing input may be left off the list or be written as -1. Both come out as -1,
            // so a single test for bias >= 0 covers them.
            const auto optional = [&](flatbuffers::uoffset_t i) {
                return inputs->size() > i ? inputs->Get(i) : -1;
            };
            switch (opcode) {
            case tflite::BuiltinOperator_CONV_2D: {
                const auto *o = op->builtin_options_as_Conv2DOptions();
                if (!o)
                    throw Unsupported("CONV_2D without its options");
                const auto filter = dims(inputs->Get(1)); // [out, h, w, in]
                const auto input = dims(in);
                // A filter less deep than the input means groups: 32 input channels with a filter
                // depth of 16 would be two. The call below fixes the group count at 1, so such a
                // filter has to be refused.
                if (filter.size() != 4 || input.size() != 4 || input[3] != filter[3])
                    throw Unsupported("A grouped or odd CONV_2D");
                const auto [lo, hi] = activationRange(o->fused_activation_function());
                const int bias = optional(2);
                // The four zeros are explicit padding. For SAME the flag lets XNNPACK work the
                // padding out: 224 rows with a kernel of 3 and stride 2 give 112, while VALID
                // keeps the zeros and gives 111.
                check(xnn_define_convolution_2d(m_subgraph,
                          0,
                          0,
                          0,
                          0,
                          static_cast<uint32_t>(filter[1]),
                          static_cast<uint32_t>(filter[2]),
                          static_cast<uint32_t>(o->stride_h()),
                          static_cast<uint32_t>(o->stride_w()),
                          static_cast<uint32_t>(o->dilation_h_factor()),
                          static_cast<uint32_t>(o->dilation_w_factor()),
                          1,
                          filter[3],
                          filter[0],
                          lo,
                          hi,
                          value(in),
                          value(inputs->Get(1)),
                          bias >= 0 ? value(bias) : XNN_INVALID_VALUE_ID,
                          value(out),
                          o->padding() == tflite::Padding_SAME ? XNN_FLAG_TENSORFLOW_SAME_PADDING : 0),
                    "CONV_2D");
                return;
            }
            case tflite::BuiltinOperator_DEPTHWISE_CONV_2D: {
                const auto *o = op->builtin_options_as_DepthwiseConv2DOptions();
                if (!o)
                    throw Unsupported("DEPTHWISE_CONV_2D without its options");
                const auto filter = dims(inputs->Get(1)); // [1, h, w, channels * multiplier]
                const auto input = dims(in);
                // The filter's last dimension must be a whole multiple of the input channels, as
                // their quotient is the depth multiplier below: 64 filter channels over 32 input
                // channels give 2.
                if (filter.size() != 4 || input.size() != 4 || input[3] == 0 || filter[3] % input[3] != 0)
                    throw Unsupported("An odd DEPTHWISE_CONV_2D");
                const auto [lo, hi] = activationRange(o->fused_activation_function());
                const int bias = optional(2);
                // Here the channel count is the number of groups, and the multiplier says how many
                // outputs each of them makes.
                check(xnn_define_depthwise_convolution_2d(m_subgraph,
                          0,
                          0,
                          0,
                          0,
                          static_cast<uint32_t>(filter[1]),
                          static_cast<uint32_t>(filter[2]),
                          static_cast<uint32_t>(o->stride_h()),
                          static_cast<uint32_t>(o->stride_w()),
                          static_cast<uint32_t>(o->dilation_h_factor()),
                          static_cast<uint32_t>(o->dilation_w_factor()),
                          static_cast<uint32_t>(filter[3] / input[3]),
                          input[3],
                          lo,
                          hi,
                          value(in),
                          value(inputs->Get(1)),
                          bias >= 0 ? value(bias) : XNN_INVALID_VALUE_ID,
                          value(out),
                          o->padding() == tflite::Padding_SAME ? XNN_FLAG_TENSORFLOW_SAME_PADDING : 0),
                    "DEPTHWISE_CONV_2D");
                return;
            }
            case tflite::BuiltinOperator_FULLY_CONNECTED: {
                const auto *o = op->builtin_options_as_FullyConnectedOptions();
                // Missing options are accepted here, unlike for the convolutions: there is no
                // stride or padding to learn, and the activation defaults to none.
                const auto [lo, hi] =
                    activationRange(o ? o->fused_activation_function() : tflite::ActivationFunctionType_NONE);
                // A value other than 0 marks weights stored in a rearranged order, which
                // constantReals() would pass on as if they were in plain order.
                if (o && o->weights_format() != 0)
                    throw Unsupported("FULLY_CONNECTED with shuffled weights");
                const int bias = optional(2);
                check(xnn_define_fully_connected(m_subgraph,
                          lo,
                          hi,
                          value(in),
                          value(inputs->Get(1)),
                          bias >= 0 ? value(bias) : XNN_INVALID_VALUE_ID,
                          value(out),
                          0),
                    "FULLY_CONNECTED");
                return;
            }
            case tflite::BuiltinOperator_AVERAGE_POOL_2D:
            case tflite::BuiltinOperator_MAX_POOL_2D: {
                const auto *o = op->builtin_options_as_Pool2DOptions();
                if (!o)
                    throw Unsupported("A pooling without its options");
                const auto [lo, hi] = activationRange(o->fused_activation_function());
                const auto input = dims(in);
                const uint32_t flags = o->padding() == tflite::Padding_SAME ? XNN_FLAG_TENSORFLOW_SAME_PADDING : 0;
                // True when the window covers the full height and width without padding, for
                // instance 7 by 7 over [1, 7, 7, 1280]. It then has a single position, so the
                // stride plays no part.
                const bool whole = input.size() == 4 && static_cast<std::size_t>(o->filter_height()) == input[1]
                    && static_cast<std::size_t>(o->filter_width()) == input[2] && flags == 0;
                // One average per channel is exactly a global average pooling. Other windows take
                // the general form, which needs the strides and the padding flag.
                if (opcode == tflite::BuiltinOperator_AVERAGE_POOL_2D && whole) {
                    check(xnn_define_global_average_pooling_2d(m_subgraph, lo, hi, value(in), value(out), 0),
                        "AVERAGE_POOL_2D");
                } else if (opcode == tflite::BuiltinOperator_AVERAGE_POOL_2D) {
                    check(xnn_define_average_pooling_2d(m_subgraph,
                              0,
                              0,
                              0,
                              0,
                              static_cast<uint32_t>(o->filter_height()),
                              static_cast<uint32_t>(o->filter_width()),
                              static_cast<uint32_t>(o->stride_h()),
                              static_cast<uint32_t>(o->stride_w()),
                              lo,
                              hi,
                              value(in),
                              value(out),
                              flags),
                        "AVERAGE_POOL_2D");
                } else {
                    // Max pooling takes two arguments more than average pooling: the 1, 1 after
                    // the strides is the dilation.
                    check(xnn_define_max_pooling_2d(m_subgraph,
                              0,
                              0,
                              0,
                              0,
                              static_cast<uint32_t>(o->filter_height()),
                              static_cast<uint32_t>(o->filter_width()),
                              static_cast<uint32_t>(o->stride_h()),
                              static_cast<uint32_t>(o->stride_w()),
                              1,
                              1,
                              lo,
                              hi,
                              value(in),
                              value(out),
                              flags),
                        "MAX_POOL_2D");
                }
                return;
            }
            case tflite::BuiltinOperator_MEAN: {
                // Classifiers average over height and width: a global average pooling.
                std::vector<int32_t> axes = constantInts(inputs->Get(1));
                // Sorting makes the axes { 2, 1 } match as well. Negative axes are not converted,
                // so { -3, -2 } is refused although it names the same dimensions.
                std::sort(axes.begin(), axes.end());
                const auto input = dims(in);
                if (input.size() != 4 || axes != std::vector<int32_t> { 1, 2 })
                    throw Unsupported("MEAN over other axes than height and width");
                // The pooling yields [batch, 1, 1, channels], but MEAN may drop the two averaged
                // dimensions. Going through a scratch value and a reshape serves both forms: [1,
                // 7, 7, 1280] becomes [1, 1, 1, 1280] and then [1, 1280] if the output says so.
                const uint32_t pooled = scratch({ input[0], 1, 1, input[3] });
                check(xnn_define_global_average_pooling_2d(m_subgraph, -kInf, kInf, value(in), pooled, 0), "MEAN");
                const auto shape = dims(out);
                check(xnn_define_static_reshape(m_subgraph, shape.size(), shape.data(), pooled, value(out), 0), "MEAN");
                return;
            }
            case tflite::BuiltinOperator_ADD: {
                const auto *o = op->builtin_options_as_AddOptions();
                const auto [lo, hi] =
                    activationRange(o ? o->fused_activation_function() : tflite::ActivationFunctionType_NONE);
                if (inputs->size() != 2)
                    throw Unsupported("ADD of other than two inputs");
                check(xnn_define_add2(m_subgraph, lo, hi, value(in), value(inputs->Get(1)), value(out), 0), "ADD");
                return;
            }
            case tflite::BuiltinOperator_RESHAPE:
            case tflite::BuiltinOperator_SQUEEZE: {
                // The target shape is read from the output tensor, so neither the shape input of
                // RESHAPE nor the squeezed dimensions have to be looked at, and one case serves
                // both.
                const auto shape = dims(out);
                check(xnn_define_static_reshape(m_subgraph, shape.size(), shape.data(), value(in), value(out), 0),
                    "RESHAPE");
                return;
            }
            case tflite::BuiltinOperator_SOFTMAX: {
                const auto *o = op->builtin_options_as_SoftmaxOptions();
                // Beta scales the values before the exponential, and the XNNPACK call has no
                // argument for it.
                if (o && o->beta() != 1.0f)
                    throw Unsupported("SOFTMAX with a beta other than 1");
                check(xnn_define_softmax(m_subgraph, value(in), value(out), 0), "SOFTMAX");
                return;
            }
            case tflite::BuiltinOperator_RELU:
            case tflite::BuiltinOperator_RELU6:
            case tflite::BuiltinOperator_QUANTIZE:
            case tflite::BuiltinOperator_DEQUANTIZE: {
                // In float a (de)quantisation passes its values on unchanged.
                const float hi = opcode == tflite::BuiltinOperator_RELU6 ? 6.0f : kInf;
                // RELU clamps to 0 and up, RELU6 to 0 through 6. The other two get infinite
                // bounds, so the clamp acts as a copy that gives the output tensor a value of its
                // own.
                const float lo =
                    opcode == tflite::BuiltinOperator_RELU || opcode == tflite::BuiltinOperator_RELU6 ? 0.0f : -kInf;
                check(xnn_define_clamp(m_subgraph, lo, hi, value(in), value(out), 0), "a clamp");
                return;
            }
            default:
                // Unsupported rather than Error, since the reference engine may know the operator.
                throw Unsupported("The fast engine has no operator " + std::to_string(opcode));
            }
        }

        // Owns the memory behind m_model, m_graph and m_tensors.
        std::vector<std::uint8_t> m_bytes;
        const tflite::Model *m_model = nullptr;
        const tflite::SubGraph *m_graph = nullptr;
        const flatbuffers::Vector<flatbuffers::Offset<tflite::Tensor>> *m_tensors = nullptr;
        int m_inputIndex = -1;
        int m_outputIndex = -1;
        TensorDesc m_input;
        TensorDesc m_output;
        xnn_subgraph_t m_subgraph = nullptr;
        xnn_runtime_t m_runtime = nullptr;
        // Maps a tensor's index in the model to its id in the XNNPACK graph; value() fills it and
        // run() reads it.
        std::unordered_map<int, uint32_t> m_values;
        // Dequantised constants, kept as long as the graph that points at them.
        std::vector<std::vector<float>> m_constants;
        std::vector<float> m_inputBuffer;
        std::vector<float> m_outputBuffer;
    };
} // namespace

std::unique_ptr<Classifier> loadFastClassifier(const std::vector<std::uint8_t> &bytes)
{
    // The constructor takes its argument by value, so the object gets its own copy and the
    // caller's bytes stay intact for another engine.
    return std::make_unique<XnnpackClassifier>(bytes);
}
} // namespace inference
