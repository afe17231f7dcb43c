#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppServices;

/// The server's pictures on disk, one folder per kind of picture, each with its own budget. A
/// file is written beside its final name as "<name>.tmp" and renamed into place, so a picture is
/// whole or absent; the first use of a folder in a run deletes the ".tmp" files a run that ended
/// mid-write left and prunes the folder to its budget, least recently used first (every hit
/// touches the file). One per set of services (`of()`). UI thread only; the prune runs on a worker.
class ImageCache : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One per set of services")

public:
    enum Folder {
        NoFolder, // fetched every time, as before the picture had a folder
        Covers, // the explorer's covers: "thumb_cache" in the documents folder
    };
    Q_ENUM(Folder)

    struct Budget {
        int maxFiles = 0;
        qint64 maxBytes = 0;
    };
    static Budget budget(Folder folder);

    explicit ImageCache(QObject *parent = nullptr);
    ~ImageCache() override;

    static ImageCache *of(AppServices *services);

    /// Tests put a folder elsewhere; before its first use.
    void setLocation(Folder folder, const QString &dir);
    /// The folder, created when missing; empty for NoFolder or when it cannot be made.
    QString dir(Folder folder);
    QString fileFor(Folder folder, const QString &key);
    /// The stored file of `key`, its modification time set to now.
    std::optional<QString> find(Folder folder, const QString &key);
    /// False when the folder cannot be written (the caller still has the bytes).
    bool store(Folder folder, const QString &key, const QByteArray &bytes);
    void forget(Folder folder, const QString &key);
    /// The first use's clean-up of `folder`: the number of files deleted; finished before it.
    QFuture<int> pruned(Folder folder) const;

    /// Deletes the ".tmp" files, then the oldest others until `budget` holds; the number deleted.
    static int prune(const QString &dir, Budget budget);
    static QString fnv64(const QString &text);
    static QString extFromUrl(const QString &url);

private:
    struct Place {
        QString dir;
        bool ready = false;
        QFuture<int> pruned;
    };
    Place &place(Folder folder);

    QHash<int, Place> m_places;
};
