/*
 * Loads the talk library on first need and forwards the static calls to the function table it
 * exports. module() makes one attempt per process and keeps the result, so after a failure each
 * later create() returns null with the same reason.
 */
#include "talkpipeline.h"

#include "log.h"
#include "modulefolder.h"

#include <atomic>
#include <mutex>

namespace
{

std::atomic<const TalkModule *> g_module { nullptr };

const TalkModule *load(QString *error)
{
    // Never unloaded: GStreamer's threads and types outlive any owner we could tie it to.
    using Entry = const TalkModule *(*)();
    const auto entry = reinterpret_cast<Entry>(
        loadAppModule(QStringLiteral("libAppTalk.so"), "appTalkModule", QStringLiteral("two-way talk"), error));
    return entry ? entry() : nullptr;
}

const TalkModule *module(QString *error)
{
    static std::once_flag once;
    static QString failure;
    std::call_once(once, [] {
        g_module = load(&failure);
        if (!g_module)
            Log::w(lcMedia, failure);
    });
    if (!g_module && error)
        *error = failure;
    return g_module;
}

} // namespace

TalkPipeline *TalkPipeline::create(const Options &options, QObject *parent, QString *error)
{
    const TalkModule *talk = module(error);
    return talk ? talk->create(options, parent) : nullptr;
}

int TalkPipeline::livePipelines()
{
    // Reads the pointer directly instead of going through module(), so asking for the count does
    // not load the library.
    const TalkModule *talk = g_module.load();
    return talk ? talk->livePipelines() : 0;
}

bool TalkPipeline::hasElement(const char *factory)
{
    const TalkModule *talk = module(nullptr);
    return talk && talk->hasElement(factory);
}
