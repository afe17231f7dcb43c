/*
 * Builds the page that plays the Birdseye stream, together with what the view needs to load it.
 * The creation arguments are read into plain texts, from which the base address is worked out, and
 * the host and scheme of that address then shape the cookies. html() joins the built-in head,
 * library and player script into one text and puts the caller's values into it as script literals.
 * The functions share no state, and bad input leads to empty results rather than errors.
 */
#include "birdseyepage.h"

#include <QFile>
#include <QRegularExpression>
#include <QVariantMap>

namespace BirdseyePage
{
namespace
{
    QString readResource(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
} // namespace

// An argument that is not a map leaves all four texts empty, and so does a missing key for its own
// text.
Arguments readArguments(const QVariant &arguments)
{
    Arguments a;
    if (arguments.typeId() != QMetaType::QVariantMap)
        return a;
    const QVariantMap map = arguments.toMap();
    const auto text = [&map](const char *key) {
        const QVariant v = map.value(QLatin1String(key));
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    };
    a.url = text("url");
    a.originUrl = text("originUrl");
    a.cookieHeader = text("cookieHeader");
    a.authorizationHeader = text("authorizationHeader");
    return a;
}

// Anything after the origin's host and port is dropped. Without a usable origin the stream address
// decides: wss on port 8971 gives https on port 8971, and any other scheme gives http. A port that
// is not given stays unset. The result is an empty address when neither text names a host.
QUrl baseUrl(const QString &originUrl, const QString &streamUrl)
{
    const QUrl origin(originUrl);
    QUrl base;
    if (origin.isValid() && !origin.scheme().isEmpty() && !origin.host().isEmpty()) {
        base.setScheme(origin.scheme());
        base.setHost(origin.host());
        base.setPort(origin.port());
    } else {
        const QUrl stream(streamUrl);
        if (!stream.isValid() || stream.host().isEmpty())
            return {};
        base.setScheme(stream.scheme() == u"wss" ? QStringLiteral("https") : QStringLiteral("http"));
        base.setHost(stream.host());
        base.setPort(stream.port());
    }
    base.setPath(QStringLiteral("/"));
    return base;
}

QList<QNetworkCookie> cookies(const QString &cookieHeader, const QUrl &base)
{
    QList<QNetworkCookie> out;
    if (base.host().isEmpty())
        return out;
    const bool secure = base.scheme() == u"https";
    for (const QString &piece : cookieHeader.split(u';', Qt::SkipEmptyParts)) {
        // Only the first "=" splits, so "b=x=y" gives the name "b" and the value "x=y". A piece
        // with no "=" or with an empty name is skipped.
        const int eq = piece.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = piece.left(eq).trimmed();
        const QString value = piece.mid(eq + 1).trimmed();
        if (name.isEmpty())
            continue;
        QNetworkCookie cookie(name.toUtf8(), value.toUtf8());
        cookie.setDomain(base.host());
        cookie.setPath(QStringLiteral("/"));
        cookie.setSecure(secure);
        // A session cookie: the view's profile keeps nothing on disk, so it ends with the view.
        out.append(cookie);
    }
    return out;
}

QString jsStringLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '/':
            // "</script>" cannot close the element from inside the literal.
            out += QStringLiteral("\\/");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029 || c.isSurrogate()
                || c.unicode() >= 0x7f)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString libraryText()
{
    QString text = readResource(QStringLiteral(":/birdseye/jsmpeg.min.js"));
    static const QRegularExpression endTag(QStringLiteral("</(script)"), QRegularExpression::CaseInsensitiveOption);
    // The captured word keeps its case. In a script string "\/" means "/", so such strings keep
    // their value.
    text.replace(endTag, QStringLiteral("<\\/\\1"));
    return text;
}

QString html(const QString &streamUrl, const QString &cookieHeader)
{
    // The first closing tag ends the script element that holds the library, so the head text has
    // to end with that element open. The two constants come before the player script.
    return readResource(QStringLiteral(":/birdseye/birdseye_head.html")) + libraryText()
        + QStringLiteral("\n</script>\n<script>\nconst url = ") + jsStringLiteral(streamUrl)
        + QStringLiteral(";\nconst cookieHeader = ") + jsStringLiteral(cookieHeader) + QStringLiteral(";\n")
        + readResource(QStringLiteral(":/birdseye/birdseye_player.js"))
        + QStringLiteral("\n</script>\n</body>\n</html>\n");
}
} // namespace BirdseyePage
