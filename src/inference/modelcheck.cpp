/*
 * Decides whether bytes can be read as a model, and counts the values of its first output. The
 * tests in checkModel build on one another: size, identifier, verifier, then the graph's contents.
 * outputCount repeats them before it follows the same pointers without null tests.
 */
#include "classifier.h"
#include "tflite_model_generated.h"

#include <flatbuffers/flatbuffers.h>

namespace inference
{
std::string checkModel(const std::uint8_t *data, std::size_t size)
{
    // The identifier sits in bytes 4 to 7, so anything shorter than 8 bytes could not be tested
    // for it.
    if (!data || size < 8)
        return "The file is too small to be a TensorFlow Lite model";
    if (size > kMaxModelBytes)
        return "The model file is larger than " + std::to_string(kMaxModelBytes / (std::size_t { 1024 } * 1024))
            + " MB";
    if (!tflite::ModelBufferHasIdentifier(data))
        return "The file is not a TensorFlow Lite model";
    flatbuffers::Verifier verifier(data, size);
    if (!tflite::VerifyModelBuffer(verifier))
        return "The TensorFlow Lite model is damaged";
    const tflite::Model *model = tflite::GetModel(data);
    const auto *subgraphs = model->subgraphs();
    if (!subgraphs || subgraphs->size() == 0)
        return "The TensorFlow Lite model has no graph";
    const tflite::SubGraph *graph = subgraphs->Get(0);
    const auto *tensors = graph->tensors();
    // Holds when the list's first entry is a real tensor index: with 10 tensors, 0 to 9 pass and
    // -1 or 10 fail.
    const auto inRange = [tensors](const flatbuffers::Vector<int32_t> *list) {
        return list && list->size() > 0 && tensors && list->Get(0) >= 0
            && static_cast<flatbuffers::uoffset_t>(list->Get(0)) < tensors->size();
    };
    if (!inRange(graph->inputs()) || !inRange(graph->outputs()))
        return "The TensorFlow Lite model has no input or output";
    return {};
}

std::size_t outputCount(const std::uint8_t *data, std::size_t size)
{
    if (!checkModel(data, size).empty())
        return 0;
    const tflite::SubGraph *graph = tflite::GetModel(data)->subgraphs()->Get(0);
    const tflite::Tensor *output = graph->tensors()->Get(static_cast<flatbuffers::uoffset_t>(graph->outputs()->Get(0)));
    const auto *shape = output ? output->shape() : nullptr;
    if (!shape || shape->size() == 0)
        return 0;
    // The first dimension is the batch once there are two or more.
    std::size_t count = 1;
    // A shape [1, 1001] gives 1001, while a lone [1001] has no batch to skip and also gives 1001.
    for (flatbuffers::uoffset_t i = shape->size() > 1 ? 1 : 0; i < shape->size(); ++i) {
        if (shape->Get(i) <= 0)
            return 0;
        count *= static_cast<std::size_t>(shape->Get(i));
    }
    return count;
}
} // namespace inference
