#pragma once

#include <QString>
#include <QStringList>

/// The local folders the exports keep copies in, measured and emptied by the settings screen.
/// Plain file work, safe on any thread.
namespace CacheFolders
{
/// Bytes of every regular file below `dir`, nested folders included; links (to files or folders)
/// are not followed and count nothing. A missing folder is 0; an unreadable file is skipped.
qint64 dirBytes(const QString &dir);
qint64 totalBytes(const QStringList &dirs);
/// Deletes `dir` with everything below it; a missing folder is no failure. "" or the failure.
QString remove(const QString &dir);
/// Deletes `dir` and creates it again empty (with missing parents). "" or the failure.
QString recreateEmpty(const QString &dir);
} // namespace CacheFolders
