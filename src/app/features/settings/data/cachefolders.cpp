#include "cachefolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace CacheFolders
{
qint64 dirBytes(const QString &dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return 0;
    qint64 total = 0;
    // Without FollowSymlinks the iterator does not descend into a linked folder; a linked file is
    // skipped below.
    QDirIterator it(dir,
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !info.isFile())
            continue;
        total += info.size();
    }
    return total;
}

qint64 totalBytes(const QStringList &dirs)
{
    qint64 total = 0;
    for (const QString &dir : dirs)
        total += dirBytes(dir);
    return total;
}

QString remove(const QString &dir)
{
    if (dir.isEmpty())
        return QStringLiteral("no folder");
    const QFileInfo info(dir);
    if (!info.exists() && !info.isSymLink())
        return {};
    // A link in place of the folder goes itself; what it points to is not ours.
    if (info.isSymLink())
        return QFile::remove(dir) ? QString() : QStringLiteral("cannot delete %1").arg(info.fileName());
    if (!QDir(dir).removeRecursively())
        return QStringLiteral("cannot delete %1").arg(info.fileName());
    return {};
}

QString recreateEmpty(const QString &dir)
{
    const QString removed = remove(dir);
    if (!removed.isEmpty())
        return removed;
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot create %1").arg(QFileInfo(dir).fileName());
    return {};
}
} // namespace CacheFolders
