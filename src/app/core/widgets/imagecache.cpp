#include "imagecache.h"

#include "appservices.h"
#include "log.h"
#include "pathsegment.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>

namespace
{
const QLatin1String kTemporary(".tmp");
// Names an older version gave the exports' thumbnails before they were all PNG.
const std::array kOlderExportExtensions { QLatin1String(".webp"),
    QLatin1String(".jpg"),
    QLatin1String(".jpeg"),
    QLatin1String(".bin") };

QString exportStem(const QString &key)
{
    return QStringLiteral("exp_") + PathSegment::fileName(key);
}

QString defaultDir(ImageCache::Folder folder)
{
    switch (folder) {
    case ImageCache::Covers: {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("thumb_cache"));
    }
    case ImageCache::Exports: {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("export_thumbs"));
    }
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
    case Exports:
        return { 0, 0, 80 };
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

QString ImageCache::location(Folder folder) const
{
    const QString dir = m_places.value(folder).dir;
    return dir.isEmpty() ? defaultDir(folder) : dir;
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
    if (folder == Exports)
        return QDir(folderPath).filePath(exportStem(key) + QStringLiteral(".png"));
    return QDir(folderPath).filePath(fnv64(key) + extFromUrl(key));
}

std::optional<QString> ImageCache::find(Folder folder, const QString &key)
{
    QString file = fileFor(folder, key);
    if (file.isEmpty())
        return std::nullopt;
    if (!QFileInfo(file).isFile() && folder == Exports) {
        const QString stem = QDir(dir(folder)).filePath(exportStem(key));
        for (const QLatin1String ext : kOlderExportExtensions) {
            if (QFileInfo(stem + ext).size() > 0) {
                file = stem + ext;
                break;
            }
        }
    }
    if (!QFileInfo(file).isFile())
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
    QDir().mkpath(QFileInfo(file).path());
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

std::optional<QImage> ImageCache::recall(Folder folder, const QString &key) const
{
    const auto p = m_places.constFind(folder);
    if (p == m_places.constEnd())
        return std::nullopt;
    const auto it = p->images.constFind(key);
    return it == p->images.constEnd() ? std::nullopt : std::optional<QImage>(*it);
}

void ImageCache::remember(Folder folder, const QString &key, const QImage &image)
{
    const int limit = budget(folder).inMemory;
    if (limit <= 0 || key.isEmpty() || image.isNull())
        return;
    Place &p = m_places[folder];
    p.remembered.removeAll(key);
    p.remembered.append(key);
    p.images.insert(key, image);
    while (p.remembered.size() > limit)
        p.images.remove(p.remembered.takeFirst());
}

void ImageCache::forget(Folder folder, const QString &key)
{
    if (auto p = m_places.find(folder); p != m_places.end()) {
        p->images.remove(key);
        p->remembered.removeAll(key);
    }
    const QString file = fileFor(folder, key);
    if (file.isEmpty())
        return;
    QFile::remove(file);
    if (folder == Exports) {
        const QString stem = QDir(dir(folder)).filePath(exportStem(key));
        for (const QLatin1String ext : kOlderExportExtensions)
            QFile::remove(stem + ext);
    }
}

void ImageCache::clear(Folder folder)
{
    Place &p = m_places[folder];
    p.images.clear();
    p.remembered.clear();
    // A first use's prune may still be walking the folder.
    p.pruned.waitForFinished();
    if (const QString folderPath = location(folder); !folderPath.isEmpty())
        QDir(folderPath).removeRecursively();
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

QByteArray ImageCache::storedForm(Folder folder, const QByteArray &bytes, const QImage &image)
{
    if (folder != Exports || bytes.startsWith("\x89PNG") || image.isNull())
        return bytes;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    return image.save(&out, "PNG") ? png : bytes;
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
