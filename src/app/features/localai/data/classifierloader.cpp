/*
 * Loads the engine library on the first request and keeps that one outcome for the rest of the
 * process. Later calls go straight to the module's loadFile() or throw the stored failure again.
 */
#include "classifierloader.h"

#include "inferencemodule.h"
#include "log.h"
#include "modulefolder.h"

#include <mutex>

namespace
{
const inference::Module *load(QString *error)
{
    // Never unloaded: the engines keep process-wide state (Arm NN's backend registry).
    using Entry = const inference::Module *(*)();
    const auto entry = reinterpret_cast<Entry>(loadAppModule(QStringLiteral("libAppInference.so"),
        "appInferenceModule",
        QStringLiteral("the on-device engines"),
        error));
    return entry ? entry() : nullptr;
}
} // namespace

std::unique_ptr<inference::Classifier> loadClassifierOnDemand(const std::string &path)
{
    static std::once_flag once;
    static const inference::Module *module = nullptr;
    static QString failure;
    // Threads that arrive together wait here for the one load, so the module and the failure text
    // are read only once they are final.
    std::call_once(once, [] {
        module = load(&failure);
        if (!module)
            Log::w(lcMedia, failure);
    });
    if (!module)
        throw inference::Error(failure.toStdString());
    return module->loadFile(path, inference::Engine::Automatic);
}
