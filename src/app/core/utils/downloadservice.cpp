#include "downloadservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{

DownloadService::SaveDialog &installedDialog()
{
    static DownloadService::SaveDialog dialog;
    return dialog;
}

ApiError fileError(const QString &message)
{
    return ApiError { ApiError::Kind::Unknown, 0, message, {} };
}

} // namespace

void DownloadService::setSaveDialog(SaveDialog dialog)
{
    installedDialog() = std::move(dialog);
}

QString DownloadService::safeFileName(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString safe = name;
    for (QChar &c : safe) {
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    }
    return safe;
}

QCoro::Task<ApiResult<std::optional<QString>>> DownloadService::reserveFilePath(QString name)
{
    const QString safe = safeFileName(name);
    DialogChoice choice;
    // Copied: a dialog installed anew while this one is open must not pull the callable away.
    if (SaveDialog dialog = installedDialog())
        choice = co_await dialog(safe);
    switch (choice.outcome) {
    case DialogOutcome::Picked:
        co_return std::optional<QString>(choice.path);
    case DialogOutcome::Dismissed:
        co_return std::optional<QString>();
    case DialogOutcome::Unavailable:
        break;
    }
    const auto dir = defaultDir();
    if (!dir)
        co_return dir.error();
    auto reserved = reserveFreePath(*dir, safe.isEmpty() ? QStringLiteral("download") : safe);
    if (!reserved)
        co_return reserved.error();
    co_return std::optional<QString>(*reserved);
}

QCoro::Task<ApiResult<std::optional<QString>>> DownloadService::saveBytes(QByteArray bytes, QString name)
{
    auto path = co_await reserveFilePath(std::move(name));
    if (!path || !*path)
        co_return path;
    // Written aside and renamed into place, so a failed write never leaves half a file.
    QSaveFile file(**path);
    if (!file.open(QIODevice::WriteOnly))
        co_return fileError(QStringLiteral("Cannot write %1: %2").arg(**path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        co_return fileError(QStringLiteral("Cannot write %1: %2").arg(**path, file.errorString()));
    co_return path;
}

QString DownloadService::startFolderFor(const QString &name)
{
    static const QStringList pictures { QStringLiteral("jpg"),
        QStringLiteral("jpeg"),
        QStringLiteral("png"),
        QStringLiteral("webp"),
        QStringLiteral("gif") };
    static const QStringList videos { QStringLiteral("mp4"),
        QStringLiteral("mkv"),
        QStringLiteral("mov"),
        QStringLiteral("webm"),
        QStringLiteral("ts") };
    const QString suffix = QFileInfo(name).suffix().toLower();
    const auto kind = pictures.contains(suffix) ? QStandardPaths::PicturesLocation
        : videos.contains(suffix)               ? QStandardPaths::MoviesLocation
                                                : QStandardPaths::DocumentsLocation;
    QString folder = QStandardPaths::writableLocation(kind);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QDir::homePath();
}

ApiResult<QString> DownloadService::defaultDir()
{
    return defaultDirFor(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

ApiResult<QString> DownloadService::defaultDirFor(const QString &downloads, const QString &documents)
{
    if (!downloads.isEmpty())
        return downloads;
    const QString dir = documents + QStringLiteral("/downloads");
    if (!QDir().mkpath(dir))
        return fileError(QStringLiteral("Cannot create %1").arg(dir));
    return dir;
}

ApiResult<QString> DownloadService::reserveFreePath(const QString &dir, const QString &name)
{
    // The platform's Downloads folder is returned untested; it may not exist yet.
    if (!QDir().mkpath(dir))
        return fileError(QStringLiteral("Cannot create %1").arg(dir));
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 0; n < 10000; ++n) {
        const QString candidate = n == 0 ? name : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        const QString path = QDir(dir).filePath(candidate);
        QFile file(path);
        // NewOnly fails when the file exists, so two savers never get the same name.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (file.exists())
            continue;
        return fileError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    return fileError(QStringLiteral("No free file name for %1 in %2").arg(name, dir));
}
