#include "pathsegment.h"

#include <QStringList>
#include <QUrl>

namespace PathSegment
{
std::optional<QString> encode(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

std::optional<QString> encodePath(const QString &path)
{
    QStringList out;
    for (const QString &piece : path.split(QLatin1Char('/'))) {
        if (piece.isEmpty()) {
            out << piece;
            continue;
        }
        const auto encoded = encode(piece);
        if (!encoded)
            return std::nullopt;
        out << *encoded;
    }
    return out.join(QLatin1Char('/'));
}
} // namespace PathSegment
