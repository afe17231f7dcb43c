/*
 * Rebuilds addresses from their parsed parts instead of editing text, keeping no state between
 * calls.
 */
#include "mediaurls.h"

#include <QUrl>
#include <QUrlQuery>

namespace MediaUrls
{

QString forDisplay(const QString &url)
{
    QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (!parsed.isValid())
        return parsed.userInfo().isEmpty() ? url : QString();
    parsed.setUserInfo(QString());
    return parsed.toString();
}

QString withQueryItem(const QString &url, const QString &key, const QString &value)
{
    QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return url;
    QUrlQuery query(parsed);
    // Removing first drops duplicates too, and the new item goes last: setting k to 4 in
    // "a=1&k=2&k=3" gives "a=1&k=4".
    query.removeAllQueryItems(key);
    query.addQueryItem(key, value);
    parsed.setQuery(query);
    return parsed.toString(QUrl::FullyEncoded);
}

QString origin(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return {};
    const QString scheme = parsed.scheme().toLower();
    const int port = parsed.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    return scheme + QStringLiteral("://") + parsed.host().toLower() + QLatin1Char(':') + QString::number(port);
}

} // namespace MediaUrls
