#pragma once

#include "apierror.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

/// The face library's rules that need no server: order, the "recognition is off" reading of a
/// failed load, and where a training image lives.
namespace FaceLibrary
{
struct Face {
    QString name;
    QStringList files;
    bool operator==(const Face &) const = default;
};

/// Faces ordered by their lower-case names (ties keep the server's order).
QList<Face> sorted(const QMap<QString, QStringList> &faces);

/// True when the failed load means face recognition is switched off on the server.
bool isFaceDisabledError(const ApiError &error);

/// "/clips/faces/<name>/<file>", each part one encoded segment; none for a name or file that
/// cannot be one ("", ".", "..").
std::optional<QString> imagePath(const QString &name, const QString &file);

/// Thumbnails a card shows at most: fewer on narrow windows.
int thumbnailLimit(bool narrow);
} // namespace FaceLibrary
