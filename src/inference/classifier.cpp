/*
 * Loads a classifier from a file or from bytes, and both ways end in the overload that takes
 * bytes. That one runs checkModel first, so neither engine is handed bytes that failed it, then
 * picks the engine.
 */
#include "classifier.h"

#include "armnnclassifier.h"
#include "xnnpackclassifier.h"

#include <fstream>
#include <iterator>

namespace inference
{
std::unique_ptr<Classifier> loadClassifier(std::vector<std::uint8_t> bytes, Engine engine)
{
    if (const std::string problem = checkModel(bytes.data(), bytes.size()); !problem.empty())
        throw Error(problem);
    switch (engine) {
    case Engine::Fast:
        return loadFastClassifier(bytes);
    case Engine::Reference:
        return loadReferenceClassifier(bytes);
    case Engine::Automatic:
        break;
    }
    // The fast loader takes the bytes by const reference, so they are still whole for the second
    // attempt. An Unsupported leads there; a plain Error leaves this function.
    try {
        return loadFastClassifier(bytes);
    } catch (const Unsupported &) {
        // An operator the fast engine lacks: the reference engine knows more of them.
        return loadReferenceClassifier(bytes);
    }
}

std::unique_ptr<Classifier> loadClassifier(const std::string &path, Engine engine)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        throw Error("The model file cannot be opened");
    const std::streamoff size = file.tellg();
    // A failed tellg gives -1 and ends here too. Testing before the allocation bounds the memory
    // taken.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxModelBytes)
        throw Error("The model file is too large");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char *>(bytes.data()), size))
        throw Error("The model file cannot be read");
    return loadClassifier(std::move(bytes), engine);
}
} // namespace inference
