#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppServices;

/// The server's pictures on disk, one folder per kind of picture, each with its own budget. A
/// file is written beside its final name as "<name>.tmp" and renamed into place, so a picture is
/// whole or absent; the first use of a folder in a run deletes the ".tmp" files a run that ended
/// mid-write left and prunes the folder to its budget, least recently used first (every hit
/// touches the file). A folder may also keep its last pictures decoded in memory, so a row made
/// again shows its picture in its first frame. One per set of services (`of()`). UI thread only;
/// the prune runs on a worker.
class ImageCache : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One per set of services")

public:
    enum Folder {
        NoFolder, // fetched every time, as before the picture had a folder
        Covers, // the explorer's covers: "thumb_cache" in the application's cache folder
        // the exports' thumbnails: "export_thumbs" in the application's data folder, one PNG per
        // export id, "exp_<PathSegment::fileName(id)>.png"
        Exports,
    };
    Q_ENUM(Folder)

    /// No file or byte limit: the folder is never trimmed.
    struct Budget {
        int maxFiles = 0;
        qint64 maxBytes = 0;
        /// Decoded pictures kept in memory; the one stored longest ago goes first.
        int inMemory = 0;
    };
    static Budget budget(Folder folder);

    explicit ImageCache(QObject *parent = nullptr);
    ~ImageCache() override;

    static ImageCache *of(AppServices *services);

    /// Tests put a folder elsewhere; before its first use.
    void setLocation(Folder folder, const QString &dir);
    /// Where the folder is, without making it.
    QString location(Folder folder) const;
    /// The folder, created when missing; empty for NoFolder or when it cannot be made.
    QString dir(Folder folder);
    QString fileFor(Folder folder, const QString &key);
    /// The stored file of `key` (else one an older version left under another extension), its
    /// modification time set to now.
    std::optional<QString> find(Folder folder, const QString &key);
    /// False when the folder cannot be written (the caller still has the bytes). A folder
    /// deleted since its first use is made again.
    bool store(Folder folder, const QString &key, const QByteArray &bytes);
    /// The picture of `key` in memory; reading it does not change its place.
    std::optional<QImage> recall(Folder folder, const QString &key) const;
    void remember(Folder folder, const QString &key, const QImage &image);
    /// Forgets `key` in memory and deletes its files.
    void forget(Folder folder, const QString &key);
    /// Forgets every picture of the folder and deletes the folder (made again by the next store).
    void clear(Folder folder);
    /// The first use's clean-up of `folder`: the number of files deleted; finished before it.
    QFuture<int> pruned(Folder folder) const;

    /// Deletes the ".tmp" files, then the oldest others until `budget` holds; the number deleted.
    static int prune(const QString &dir, Budget budget);
    static QString fnv64(const QString &text);
    static QString extFromUrl(const QString &url);
    /// The bytes as the folder keeps them (`Exports`: PNG, encoded from `image` unless they are
    /// one already). Any thread.
    static QByteArray storedForm(Folder folder, const QByteArray &bytes, const QImage &image);

private:
    struct Place {
        QString dir;
        bool ready = false;
        QFuture<int> pruned;
        QStringList remembered; // stored longest ago first
        QHash<QString, QImage> images;
    };
    Place &place(Folder folder);

    QHash<int, Place> m_places;
};
