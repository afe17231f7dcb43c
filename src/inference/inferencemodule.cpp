/*
 * Exports one C-named function that returns a static table, whose loadFile pointer leads to the
 * path overload of loadClassifier.
 */
#include "inferencemodule.h"

namespace
{
std::unique_ptr<inference::Classifier> loadFile(const std::string &path, inference::Engine engine)
{
    return inference::loadClassifier(path, engine);
}
} // namespace

extern "C" __attribute__((visibility("default"))) const inference::Module *appInferenceModule()
{
    static const inference::Module module { &loadFile };
    return &module;
}
