/*
 * Takes the address apart with QUrl and rebuilds the root from the parts, so user info, query and
 * fragment drop out and the result has no trailing slash.
 */
#include "hostroot.h"

#include <QUrl>

QString hostRootOf(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    const QString host = url.host(QUrl::FullyEncoded);
    QString root = scheme + QStringLiteral("://") + (host.contains(u':') ? QStringLiteral("[%1]").arg(host) : host);
    const int defaultPort = scheme == u"https" ? 443 : 80;
    if (url.port() != -1 && url.port() != defaultPort)
        root += u':' + QString::number(url.port());
    const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        if (segment.compare(u"api", Qt::CaseInsensitive) == 0)
            break;
        root += u'/' + segment;
    }
    return root;
}
