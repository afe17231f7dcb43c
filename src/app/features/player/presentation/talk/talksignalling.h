#pragma once

#include "frigateserverconfig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

/// The relay side of two-way talk that needs no socket: which stream to talk to, where the relay's
/// signalling socket may be, and the JSON messages exchanged over it.
namespace TalkSignalling
{
/// The camera's server name trimmed, else its display name trimmed.
QString fallbackStreamName(const QString &frigateCamera, const QString &name);
/// The relay stream proposed for `base` among `names`: the first of base + "_twoway", "_two_way",
/// "_2way", "_talk" and base itself that the relay lists (any letter case), as the relay spells it.
std::optional<QString> pickStreamName(const QStringList &names, const QString &base);

QString joinWsPath(const QString &basePath, const QString &path);
/// Signalling addresses to try in order: on a local plain-http host the relay's own port first.
QList<QUrl> webSocketUris(const FrigateServerConfig &config, const QString &streamName);
QList<QUrl> dedupe(const QList<QUrl> &uris);
/// The address as shown and logged: never with user information.
QString displayAddress(const QUrl &uri);

/// {"type": type, "value": value} in that key order.
QByteArray encode(const QString &type, const QString &value);
struct Message {
    QString type;
    QString value;
};
/// Nothing when the text is not a JSON object; `invalid` is set when it is not JSON at all.
std::optional<Message> decode(const QByteArray &text, bool *invalid = nullptr);

inline constexpr auto kOffer = "webrtc/offer";
inline constexpr auto kAnswer = "webrtc/answer";
inline constexpr auto kCandidate = "webrtc/candidate";
} // namespace TalkSignalling
