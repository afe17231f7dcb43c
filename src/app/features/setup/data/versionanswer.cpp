/*
 * Turns the bytes a socket has delivered so far into a verdict, and builds the two requests that
 * prompt those bytes. Both judging functions share one parser, which either settles the verdict
 * itself or hands back status, Location and body for them to interpret. Nothing is remembered
 * between calls, so the caller passes the whole buffer again after each read until the verdict is
 * no longer Incomplete.
 */
#include "versionanswer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <variant>

namespace VersionAnswer
{

namespace
{

    constexpr qsizetype kMaxAnswer = 16 * 1024; // a version is a few bytes; more is something else

    bool isVersionText(const QString &text)
    {
        // "0.17" and "0.17.2-abc1234" match, while "17" and "v0.17" do not. The anchors keep a
        // longer text that merely contains a version from matching.
        static const QRegularExpression version(QStringLiteral("^\\d+\\.\\d+(\\.\\d+)?([-+][0-9A-Za-z.\\-]+)?$"));
        return version.match(text.trimmed()).hasMatch();
    }

    bool bodyIsVersion(const QByteArray &body)
    {
        // Plain text such as 0.17.2 is not valid JSON, so the document comes back null and the
        // text path below takes over. In an object, a missing or non-string "version" reads as an
        // empty string, which fails the pattern.
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (doc.isObject())
            return isVersionText(doc.object().value(QStringLiteral("version")).toString());
        // A bare JSON string is not a document in Qt's parser; strip its quotes by hand.
        QByteArray text = body.trimmed();
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
            text = text.mid(1, text.size() - 2);
        return isVersionText(QString::fromUtf8(text));
    }

} // namespace

namespace
{

    struct Answer {
        QByteArray status;
        QByteArray location;
        QByteArray body;
    };

    /// The status, the Location header and the body once complete (the body only for a 200 when
    /// `bodyOnlyFor200`); Incomplete while more may come, NotFrigate for bytes we cannot accept.
    std::variant<Answer, Verdict> parse(const QByteArray &raw, bool closed, bool bodyOnlyFor200)
    {
        // Tested before the headers are looked for, so a peer that keeps sending without ever
        // ending its headers is dropped too. The limit covers headers and body together.
        if (raw.size() > kMaxAnswer)
            return Verdict::NotFrigate;
        const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return closed ? Verdict::NotFrigate : Verdict::Incomplete;
        // Splitting at the line feed leaves a carriage return on the lines, which the trimming
        // removes. "HTTP/1.1 401 Unauthorized" gives three parts, with the status "401" at index
        // 1.
        const QList<QByteArray> lines = raw.left(headerEnd).split('\n');
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/"))
            return Verdict::NotFrigate;
        Answer answer { statusLine[1], {}, {} };
        // -1 stands for no Content-Length, in which case the body ends where the connection does.
        qsizetype contentLength = -1;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                contentLength = value.toLongLong();
            else if (name == "location")
                answer.location = value;
            else if (name == "transfer-encoding" && value.toLower() != "identity")
                return Verdict::NotFrigate; // an HTTP/1.0 request gets no chunked answer from Frigate
        }
        // A 401 is thus judged as soon as its headers are in, without waiting for the rest of the
        // page.
        if (bodyOnlyFor200 && answer.status != "200")
            return answer; // decided by the status and headers alone
        const QByteArray body = raw.mid(headerEnd + 4);
        // With Content-Length 14 and 10 bytes received, an open connection may still deliver the
        // rest; a closed one has cut the answer short.
        if (contentLength >= 0 && body.size() < contentLength)
            return closed ? Verdict::NotFrigate : Verdict::Incomplete;
        if (contentLength < 0 && !closed)
            return Verdict::Incomplete;
        answer.body = contentLength >= 0 ? body.left(contentLength) : body;
        return answer;
    }

    /// "/login" itself, absolute or relative, with or without a query.
    bool isLoginPage(const QByteArray &location)
    {
        const QUrl url(QString::fromLatin1(location));
        return url.isValid() && url.path() == QLatin1String("/login");
    }

} // namespace

Verdict judge(const QByteArray &raw, bool closed)
{
    const auto parsed = parse(raw, closed, true);
    if (const auto *verdict = std::get_if<Verdict>(&parsed))
        return *verdict;
    const Answer &answer = std::get<Answer>(parsed);
    if (answer.status == "401")
        return isLoginPage(answer.location) ? Verdict::FrigateNeedsLogin : Verdict::AskLogin;
    if (answer.status != "200")
        return Verdict::NotFrigate;
    return bodyIsVersion(answer.body) ? Verdict::Frigate : Verdict::NotFrigate;
}

Verdict judgeLogin(const QByteArray &raw, bool closed)
{
    // The body is wanted for every status here, because the telling JSON comes with the error
    // answers.
    const auto parsed = parse(raw, closed, false);
    if (const auto *verdict = std::get_if<Verdict>(&parsed))
        return *verdict == Verdict::Incomplete ? Verdict::Incomplete : Verdict::NotFrigate;
    const Answer &answer = std::get<Answer>(parsed);
    // Refused: {"message":"Login failed"}; a malformed body: the framework's {"detail":[...]}.
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
    if (!doc.isObject())
        return Verdict::NotFrigate;
    const QJsonObject object = doc.object();
    if ((answer.status == "401" || answer.status == "400") && object.value(QStringLiteral("message")).isString())
        return Verdict::FrigateNeedsLogin;
    if (answer.status == "422" && object.value(QStringLiteral("detail")).isArray())
        return Verdict::FrigateNeedsLogin;
    return Verdict::NotFrigate;
}

QByteArray loginRequest(const QString &host, int port)
{
    const QByteArray body = R"({"user":"","password":""})";
    // HTTP/1.0 with "Connection: close" lets the parser take the end of the connection as the end
    // of a body without a length.
    return "POST /api/login HTTP/1.0\r\nHost: " + host.toUtf8() + ':' + QByteArray::number(port)
        + "\r\nContent-Type: application/json\r\nAccept: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray request(const QString &host, int port)
{
    return "GET /api/version HTTP/1.0\r\nHost: " + host.toUtf8() + ':' + QByteArray::number(port)
        + "\r\nAccept: text/plain, application/json\r\nConnection: close\r\n\r\n";
}

} // namespace VersionAnswer
