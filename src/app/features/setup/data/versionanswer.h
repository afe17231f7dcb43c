#pragma once

#include <QByteArray>

/// Judges the raw HTTP answer to "GET /api/version" that a discovery probe read from a socket:
/// a Frigate server answers 200 with its version ("0.17.2-abc1234" as text, or a JSON text or
/// object holding it). Behind its login proxy it answers 401 with "Location: /login"; any other
/// 401 is asked once more, at "POST /api/login" without credentials, whose JSON answer tells
/// Frigate from a plain web server. Anything else that listens on the port is not listed.
namespace VersionAnswer
{

enum class Verdict {
    Incomplete,
    Frigate,
    FrigateNeedsLogin,
    /// A 401 that does not say whose it is: ask the login endpoint.
    AskLogin,
    NotFrigate
};

/// `closed` says the peer ended the connection, so what arrived is all there is.
Verdict judge(const QByteArray &raw, bool closed);
/// The answer to loginRequest(): FrigateNeedsLogin when it is the login endpoint's JSON.
Verdict judgeLogin(const QByteArray &raw, bool closed);
/// The request a probe sends: no credentials, no cookies, and the connection closed afterwards.
QByteArray request(const QString &host, int port);
/// The follow-up for AskLogin: an empty user and password, so nothing secret is sent.
QByteArray loginRequest(const QString &host, int port);

} // namespace VersionAnswer
