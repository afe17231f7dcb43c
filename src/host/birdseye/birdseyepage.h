#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>
#include <QVariant>

/// The Birdseye player page and what goes with it: the base address it loads with, the cookies put
/// into the view's store first, and the page text with the stream address and cookie header inside.
namespace BirdseyePage
{
/// The four creation arguments; anything that is not a text counts as an empty text.
struct Arguments {
    QString url;
    QString originUrl;
    QString cookieHeader;
    QString authorizationHeader; // kept with the view, never used
};
Arguments readArguments(const QVariant &arguments);

/// The origin's scheme, host and port with the path "/", else the stream's host as http(s).
QUrl baseUrl(const QString &originUrl, const QString &streamUrl);
/// One cookie per "name=value" pair of the header, for the base's host; secure only over https.
QList<QNetworkCookie> cookies(const QString &cookieHeader, const QUrl &base);
/// A JavaScript string literal that holds `text` exactly and can end no script element.
QString jsStringLiteral(const QString &text);
/// The player library with every "</script" neutralised; empty when the build has none.
QString libraryText();
/// The complete page.
QString html(const QString &streamUrl, const QString &cookieHeader);
} // namespace BirdseyePage
