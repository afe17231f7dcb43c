#include "mediapaths.h"

#include <QLocale>

#include <cmath>

namespace MediaPaths
{
const QList<QLatin1String> &pictureKeys()
{
    static const QList<QLatin1String> keys { QLatin1String("thumbnail"),
        QLatin1String("thumb"),
        QLatin1String("thumb_path"),
        QLatin1String("snapshot"),
        QLatin1String("snapshot_path"),
        QLatin1String("image"),
        QLatin1String("img"),
        QLatin1String("path"),
        QLatin1String("clip_path"),
        QLatin1String("thumb_url"),
        QLatin1String("thumbnail_url") };
    return keys;
}

bool looksLikePicturePath(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    if (lower.isEmpty())
        return false;
    return lower.contains(QLatin1String("/clips/")) || lower.contains(QLatin1String("/snapshots/"))
        || lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"))
        || lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".webp"));
}

QStringList picturePathsOf(const QJsonObject &object)
{
    QStringList out;
    for (const QLatin1String &key : pictureKeys()) {
        const QJsonValue value = object.value(key);
        if (value.isString() && looksLikePicturePath(value.toString()))
            out << value.toString().trimmed();
    }
    return out;
}

QString secondsText(double seconds)
{
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(seconds) && !text.contains(QLatin1Char('.')))
        text += QLatin1String(".0");
    return text;
}
} // namespace MediaPaths
