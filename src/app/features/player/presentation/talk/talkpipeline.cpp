#include "talkpipeline.h"

#include "log.h"
#include "modulefolder.h"

#include <QDir>
#include <QLibrary>

#include <atomic>
#include <mutex>

namespace
{

std::atomic<const TalkModule *> g_module { nullptr };

const TalkModule *load(QString *error)
{
    // Never unloaded: GStreamer's threads and types outlive any owner we could tie it to.
    static QLibrary library;
    const QString folder = appLibraryFolder();
    if (folder.isEmpty()) {
        *error = QStringLiteral("Cannot find the folder of the application's libraries");
        return nullptr;
    }
    library.setFileName(QDir(folder).filePath(QStringLiteral("libAppTalk.so")));
    if (!library.load()) {
        *error = QStringLiteral("Cannot load two-way talk: ") + library.errorString();
        return nullptr;
    }
    using Entry = const TalkModule *(*)();
    const auto entry = reinterpret_cast<Entry>(library.resolve("appTalkModule"));
    const TalkModule *module = entry ? entry() : nullptr;
    if (!module)
        *error =
            QStringLiteral("Cannot load two-way talk: ") + library.fileName() + QStringLiteral(" has no entry point");
    return module;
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
    const TalkModule *talk = g_module.load();
    return talk ? talk->livePipelines() : 0;
}

bool TalkPipeline::hasElement(const char *factory)
{
    const TalkModule *talk = module(nullptr);
    return talk && talk->hasElement(factory);
}
