/*
 * Puts the server's faces in display order, reads a failed load for signs that face recognition is
 * off, and builds the path of a training image. The functions keep no state and send nothing, so
 * they can be called in any order.
 */
#include "facelibrary.h"

#include "pathsegment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace FaceLibrary
{

// The map yields its keys in code-unit order and the sort is stable, so "Bob" stays ahead of "bob"
// although the two compare equal.
QList<Face> sorted(const QMap<QString, QStringList> &faces)
{
    QList<Face> out;
    out.reserve(faces.size());
    for (auto it = faces.cbegin(); it != faces.cend(); ++it)
        out << Face { it.key(), it.value() };
    // Plain code-unit order of the lower-case forms, as the names are compared everywhere else.
    std::stable_sort(out.begin(), out.end(), [](const Face &a, const Face &b) {
        return a.name.toLower() < b.name.toLower();
    });
    return out;
}

namespace
{
    // A number, a boolean or null gives an empty text, which leaves the error's message alone to
    // be searched.
    QString bodyText(const QJsonValue &data)
    {
        if (data.isString())
            return data.toString();
        if (data.isObject())
            return QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
        if (data.isArray())
            return QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
        return {};
    }

    // The text must already be in lower case.
    bool namesForbiddenFaces(const QString &lower)
    {
        return lower.contains(QLatin1String("faces failed: 403"))
            || (lower.contains(QLatin1String("/api/faces")) && lower.contains(QLatin1String("403")));
    }
} // namespace

bool isFaceDisabledError(const ApiError &error)
{
    // Only a BadResponse has its status and body examined; other kinds are judged by their
    // toString() text.
    if (error.kind == ApiError::Kind::BadResponse) {
        if (error.httpStatus == 403)
            return true;
        const QString text = error.message.toLower() + QLatin1Char(' ') + bodyText(error.responseData).toLower();
        if (namesForbiddenFaces(text)
            || (text.contains(QLatin1String("face")) && text.contains(QLatin1String("disabled"))))
            return true;
    }
    return namesForbiddenFaces(error.toString().toLower());
}

std::optional<QString> imagePath(const QString &name, const QString &file)
{
    const auto n = PathSegment::encode(name);
    const auto f = PathSegment::encode(file);
    if (!n || !f)
        return std::nullopt;
    return QStringLiteral("/clips/faces/") + *n + QLatin1Char('/') + *f;
}

int thumbnailLimit(bool narrow)
{
    return narrow ? 8 : 10;
}

} // namespace FaceLibrary
