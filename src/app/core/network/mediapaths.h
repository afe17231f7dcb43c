#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

/// How server items name their pictures: the keys that may hold a path, what a path to a picture
/// or clip looks like, and how a recording time is written into a frame address.
namespace MediaPaths
{
/// The item keys that may name a picture or a clip, in the order they are looked at.
const QList<QLatin1String> &pictureKeys();
/// Whether `text` (trimmed) names a picture, a clip or a snapshot.
bool looksLikePicturePath(const QString &text);
/// The trimmed texts of `object` under pictureKeys() that look like picture paths, in key order.
QStringList picturePathsOf(const QJsonObject &object);
/// The shortest decimal text that reads back as `seconds`, with ".0" for a whole number.
QString secondsText(double seconds);
} // namespace MediaPaths
