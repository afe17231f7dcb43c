#include "talkpipeline.h"

#include "log.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace
{

std::atomic<const TalkModule *> g_module { nullptr };

/// The folder libApp was loaded from: AppTalk is built and installed beside it.
QString appLibraryFolder()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&TalkPipeline::livePipelines), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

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
