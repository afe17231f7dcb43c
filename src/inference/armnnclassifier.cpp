/*
 * Runs a TensorFlow Lite model on Arm NN's reference backend behind the Classifier interface. The
 * constructor parses the bytes, optimizes the network, loads it into a runtime and keeps the
 * bindings of the first input and first output. run() wraps the caller's values and an output
 * buffer as tensors, executes the network synchronously and turns the raw output into real
 * numbers. Failures are reported as Error, and loadReferenceClassifier() converts other standard
 * exceptions thrown while loading.
 */
#include "armnnclassifier.h"

#include <algorithm>
#include <armnn/ArmNN.hpp>
#include <armnnTfLiteParser/ITfLiteParser.hpp>
#include <cmath>

namespace inference
{
namespace
{
    // Translates Arm NN's tensor description into the engine-neutral one. Scale and zero point are
    // filled in only for a tensor with one scale; one with a scale per channel keeps the defaults
    // of TensorDesc.
    TensorDesc describe(const armnn::TensorInfo &info)
    {
        TensorDesc d;
        const armnn::TensorShape &shape = info.GetShape();
        for (unsigned i = 0; i < shape.GetNumDimensions(); ++i)
            d.shape.push_back(static_cast<int>(shape[i]));
        switch (info.GetDataType()) {
        case armnn::DataType::Float32:
            d.type = ElementType::Float32;
            d.typeName = "float32";
            break;
        case armnn::DataType::QAsymmU8:
            d.type = ElementType::UInt8;
            d.typeName = "uint8";
            break;
        // Signed 8-bit tensors land here as well. As an input such a type is refused by the
        // constructor, but as an output toReals() can still read it, since it goes by Arm NN's own
        // type.
        default:
            d.type = ElementType::Other;
            d.typeName = armnn::GetDataTypeName(info.GetDataType());
            break;
        }
        if (info.IsQuantized() && !info.HasMultipleQuantizationScales()) {
            d.scale = info.GetQuantizationScale();
            d.zeroPoint = info.GetQuantizationOffset();
        }
        return d;
    }

    class ArmnnClassifier final : public Classifier
    {
    public:
        explicit ArmnnClassifier(const std::vector<std::uint8_t> &bytes)
        {
            auto parser = armnnTfLiteParser::ITfLiteParser::Create();
            armnn::INetworkPtr network = parser->CreateNetworkFromBinary(bytes);
            // Subgraph 0 is the model's main graph. Further inputs or outputs are not bound.
            const auto inputs = parser->GetSubgraphInputTensorNames(0);
            const auto outputs = parser->GetSubgraphOutputTensorNames(0);
            if (inputs.empty() || outputs.empty())
                throw Error("The model has no input or output");
            m_inputBinding = parser->GetNetworkInputBindingInfo(0, inputs.front());
            m_outputBinding = parser->GetNetworkOutputBindingInfo(0, outputs.front());

            m_runtime = armnn::IRuntime::Create(armnn::IRuntime::CreationOptions());
            std::vector<std::string> messages;
            // Optimizing needs the runtime's device description, so the runtime is created first.
            // CpuRef is the only backend offered, so an operator it lacks has nowhere else to run.
            armnn::IOptimizedNetworkPtr optimized = armnn::Optimize(*network,
                { armnn::Compute::CpuRef },
                m_runtime->GetDeviceSpec(),
                armnn::OptimizerOptions(),
                armnn::Optional<std::vector<std::string> &>(messages));
            if (!optimized)
                throw Error("The reference engine cannot run this model");
            std::string loadError;
            // Loading takes over the optimized network and fills in m_network, the id that run()
            // and the destructor use.
            if (m_runtime->LoadNetwork(m_network, std::move(optimized), loadError, armnn::INetworkProperties())
                != armnn::Status::Success)
                throw Error("The reference engine cannot load this model: " + loadError);
            m_input = describe(m_inputBinding.second);
            m_output = describe(m_outputBinding.second);
            if (m_input.type == ElementType::Other)
                throw Error("The model's input type " + m_input.typeName + " is not supported");
        }

        ~ArmnnClassifier() override
        {
            // The body runs before the members are destroyed, so the runtime still exists when the
            // network is unloaded.
            if (m_runtime)
                m_runtime->UnloadNetwork(m_network);
        }

        const TensorDesc &input() const override { return m_input; }
        const TensorDesc &output() const override { return m_output; }
        std::string engineName() const override { return "reference"; }

        // Takes one value per input element in the tensor's own order. For a uint8 model these
        // must already be quantized numbers from 0 to 255, because no scale or zero point is
        // applied to them.
        std::vector<float> run(const std::vector<float> &values) override
        {
            const armnn::TensorInfo &inInfo = m_inputBinding.second;
            // The tensor below only points at the data, so a shorter list would make the engine
            // read past its end.
            if (values.size() != inInfo.GetNumElements())
                throw Error("The input holds " + std::to_string(values.size()) + " values, the model takes "
                    + std::to_string(inInfo.GetNumElements()));
            std::vector<float> inFloat;
            // Both buffers are declared outside the branches because inData points into one of
            // them until the workload has finished.
            std::vector<std::uint8_t> inBytes;
            const void *inData = nullptr;
            if (m_input.type == ElementType::UInt8) {
                inBytes.reserve(values.size());
                // Rounded to the nearest whole number and then limited: 254.6 becomes 255, -3.2
                // becomes 0 and 300 becomes 255.
                for (float v : values)
                    inBytes.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l)));
                inData = inBytes.data();
            } else {
                inFloat = values;
                inData = inFloat.data();
            }
            const armnn::TensorInfo &outInfo = m_outputBinding.second;
            const unsigned count = outInfo.GetNumElements();
            const std::size_t width = armnn::GetDataTypeSize(outInfo.GetDataType());
            // Sized in bytes: 1001 elements take 1001 bytes as uint8 and 4004 as float32.
            std::vector<std::uint8_t> outData(static_cast<std::size_t>(count) * width);
            armnn::InputTensors in { { m_inputBinding.first, armnn::ConstTensor(inInfo, inData) } };
            armnn::OutputTensors out { { m_outputBinding.first, armnn::Tensor(outInfo, outData.data()) } };
            if (m_runtime->EnqueueWorkload(m_network, in, out) != armnn::Status::Success)
                throw Error("The reference engine failed to run the model");
            return toReals(outData, outInfo.GetDataType(), count);
        }

    private:
        // Applies real = scale * (raw - zero) to 8-bit outputs and copies floats as they are. A
        // scale that is not above zero leaves the raw numbers unscaled. With scale 1/256 and zero
        // point 0, the byte 128 becomes 0.5.
        std::vector<float> toReals(const std::vector<std::uint8_t> &raw, armnn::DataType type, unsigned count) const
        {
            std::vector<float> result(count);
            const float scale = m_output.scale;
            const auto zero = static_cast<float>(m_output.zeroPoint);
            switch (type) {
            case armnn::DataType::Float32:
                std::copy_n(reinterpret_cast<const float *>(raw.data()), count, result.begin());
                break;
            case armnn::DataType::QAsymmU8:
                for (unsigned i = 0; i < count; ++i)
                    result[i] = scale > 0 ? scale * (static_cast<float>(raw[i]) - zero) : static_cast<float>(raw[i]);
                break;
            case armnn::DataType::QAsymmS8:
            case armnn::DataType::QSymmS8:
                for (unsigned i = 0; i < count; ++i) {
                    // The byte is reinterpreted as signed first: 0xFF is -1, which with scale
                    // 1/256 and zero point -128 gives 127/256, about 0.496.
                    const auto q = static_cast<float>(static_cast<std::int8_t>(raw[i]));
                    result[i] = scale > 0 ? scale * (q - zero) : q;
                }
                break;
            default:
                throw Error(
                    std::string("The model's output type ") + armnn::GetDataTypeName(type) + " is not supported");
            }
            return result;
        }

        armnnTfLiteParser::BindingPointInfo m_inputBinding;
        armnnTfLiteParser::BindingPointInfo m_outputBinding;
        // The pointer type has a function as its deleter, so even an empty one must be given it.
        armnn::IRuntimePtr m_runtime { nullptr, &armnn::IRuntime::Destroy };
        armnn::NetworkId m_network = 0;
        TensorDesc m_input;
        TensorDesc m_output;
    };
} // namespace

std::unique_ptr<Classifier> loadReferenceClassifier(const std::vector<std::uint8_t> &bytes)
{
    try {
        // An Error passes through unchanged by the first handler; the second wraps other standard
        // exceptions, so callers need to handle only one type for them.
        return std::make_unique<ArmnnClassifier>(bytes);
    } catch (const Error &) {
        throw;
    } catch (const std::exception &e) {
        // Arm NN's own exceptions (parse errors, unsupported operators) carry its message.
        throw Error(e.what());
    }
}
} // namespace inference
