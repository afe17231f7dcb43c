#include "imagecache.h"

#include "appservices.h"
#include "log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace
{
const QLatin1String kTemporary(".tmp");

QString defaultDir(ImageCache::Folder folder)
{
    switch (folder) {
    case ImageCache::Covers:
        return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("thumb_cache"));
    case ImageCache::NoFolder:
        break;
    }
    return {};
}
} // namespace

ImageCache::Budget ImageCache::budget(Folder folder)
{
    switch (folder) {
    case Covers:
        return { 2500, 220LL * 1024 * 1024 };
    case NoFolder:
        break;
    }
    return {};
}

ImageCache::ImageCache(QObject *parent)
    : QObject(parent)
{
}

ImageCache::~ImageCache()
{
    for (Place &p : m_places)
        p.pruned.waitForFinished();
}

ImageCache *ImageCache::of(AppServices *services)
{
    return services->registrar<ImageCache>();
}

void ImageCache::setLocation(Folder folder, const QString &dir)
{
    m_places[folder].dir = dir;
}

ImageCache::Place &ImageCache::place(Folder folder)
{
    Place &p = m_places[folder];
    if (p.ready || folder == NoFolder)
        return p;
    if (p.dir.isEmpty())
        p.dir = defaultDir(folder);
    if (!QDir().mkpath(p.dir)) {
        Log::w(lcFiles, QStringLiteral("Picture cache folder cannot be created: %1").arg(p.dir));
        p.dir.clear();
    }
    p.ready = true;
    if (!p.dir.isEmpty())
        p.pruned = QtConcurrent::run(&ImageCache::prune, p.dir, budget(folder));
    return p;
}

QString ImageCache::dir(Folder folder)
{
    return place(folder).dir;
}

QString ImageCache::fileFor(Folder folder, const QString &key)
{
    const QString folderPath = dir(folder);
    if (folderPath.isEmpty() || key.isEmpty())
        return {};
    return QDir(folderPath).filePath(fnv64(key) + extFromUrl(key));
}

std::optional<QString> ImageCache::find(Folder folder, const QString &key)
{
    const QString file = fileFor(folder, key);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return std::nullopt;
    QFile touched(file);
    if (touched.open(QIODevice::ReadWrite))
        touched.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    return file;
}

bool ImageCache::store(Folder folder, const QString &key, const QByteArray &bytes)
{
    const QString file = fileFor(folder, key);
    if (file.isEmpty())
        return false;
    const QString temporary = file + kTemporary;
    QFile out(temporary);
    const bool written =
        out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size() && out.flush();
    out.close();
    QFile::remove(file);
    if (written && QFile::rename(temporary, file))
        return true;
    Log::w(lcFiles, QStringLiteral("Picture not cached (%1): %2").arg(out.errorString(), file));
    QFile::remove(temporary);
    return false;
}

void ImageCache::forget(Folder folder, const QString &key)
{
    if (const QString file = fileFor(folder, key); !file.isEmpty())
        QFile::remove(file);
}

QFuture<int> ImageCache::pruned(Folder folder) const
{
    return m_places.value(folder).pruned;
}

QString ImageCache::fnv64(const QString &text)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    // Read as a signed number, the form the names on disk already have.
    const auto value = static_cast<qint64>(hash);
    QString out = value < 0 ? QStringLiteral("-") + QString::number(0 - hash, 16) : QString::number(hash, 16);
    while (out.size() < 16)
        out.prepend(QLatin1Char('0'));
    return out;
}

QString ImageCache::extFromUrl(const QString &url)
{
    const QUrl parsed(url);
    const QString path = (parsed.isValid() ? parsed.path() : url).toLower();
    if (path.endsWith(QLatin1String(".png")))
        return QStringLiteral(".png");
    if (path.endsWith(QLatin1String(".webp")))
        return QStringLiteral(".webp");
    return QStringLiteral(".jpg");
}

int ImageCache::prune(const QString &dir, Budget budget)
{
    struct Entry {
        QString path;
        qint64 size;
        qint64 time;
    };
    QList<Entry> files;
    qint64 total = 0;
    int deleted = 0;
    const QFileInfoList infos = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : infos) {
        if (info.fileName().endsWith(kTemporary)) {
            deleted += QFile::remove(info.filePath()) ? 1 : 0;
            continue;
        }
        const QDateTime modified = info.lastModified();
        files.append({ info.filePath(), info.size(), modified.isValid() ? modified.toMSecsSinceEpoch() : 0 });
        total += info.size();
    }
    if (budget.maxFiles <= 0 && budget.maxBytes <= 0)
        return deleted;
    std::stable_sort(files.begin(), files.end(), [](const Entry &a, const Entry &b) {
        return a.time < b.time;
    });
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files.size() - i <= budget.maxFiles && total <= budget.maxBytes)
            break;
        if (QFile::remove(files.at(i).path)) {
            total -= files.at(i).size;
            ++deleted;
        }
    }
    return deleted;
}
