#include "pathsegment.h"

#include <QCryptographicHash>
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

QString fileName(const QString &key)
{
    QString out;
    const QByteArray utf8 = key.toUtf8();
    for (const char raw : utf8) {
        const auto c = static_cast<unsigned char>(raw);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')
            out += QLatin1Char(static_cast<char>(c));
        else
            out += QStringLiteral("_%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    // File systems refuse names over 255 bytes, and callers add a prefix and an extension: a long
    // key keeps its start and gets a digest of the whole key in place of the rest.
    constexpr qsizetype kLimit = 160;
    if (out.size() > kLimit) {
        const QByteArray digest = QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex().left(32);
        out = out.left(kLimit - 33) + QLatin1Char('~') + QString::fromLatin1(digest);
    }
    return out;
}
} // namespace PathSegment
