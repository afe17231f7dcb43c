/*
 * Converts between the text of the connection fields and a FrigateServerConfig, in both
 * directions. Going in, parse() splits the address into host and port, buildBaseUrl() makes a base
 * from them, and buildConfig() derives the plain http base from the finished https one, so the
 * https base has to be built first. Coming back, formFromConfig() chooses which stored base
 * supplies the host and which the port. Only the arguments carry data between these steps, and
 * unreadable input gives an empty text, an empty optional or a default rather than an error.
 */
#include "hostinput.h"

#include "frigateserverconfig.h"

#include <QUrl>

#include <algorithm>

namespace HostInput
{

namespace
{

    // The host as typed: QUrl rewrites numeric hosts ("1.2.3" becomes "1.2.0.3"), which would turn
    // a half-typed address into another one.
    QString typedHost(const QString &url)
    {
        // The text must contain "://", which parse() sees to: without it indexOf() gives -1 and
        // the first two characters would be lost.
        QString authority = url.mid(url.indexOf(QLatin1String("://")) + 3);
        for (const QChar end : { QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#') })
            authority = authority.section(end, 0, 0);
        // Without an "@" lastIndexOf() gives -1, so mid(0) keeps everything; "user:pw@cam:81"
        // leaves "cam:81".
        authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
        // Brackets come before the colon search, because an IPv6 address holds colons itself:
        // "[::1]:81" gives "::1".
        if (authority.startsWith(QLatin1Char('[')))
            return authority.mid(1, authority.indexOf(QLatin1Char(']')) - 1);
        const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
        return colon >= 0 ? authority.left(colon) : authority;
    }

} // namespace

// Tries QUrl first and splits the text by hand only when QUrl rejects it. "cam:99999" takes the
// second way, since the port is too large for QUrl, and still gives host "cam" with port 99999.
Parsed parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString withScheme = trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed;
    const QUrl url(withScheme, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty()) {
        // QUrl reports -1 when no port is written. A written 0 is kept here and turned down later
        // by isUsableBaseUrl().
        const int port = url.port();
        return { port >= 0 ? std::optional<int>(port) : std::nullopt, typedHost(withScheme).trimmed().toLower() };
    }

    QString rest = trimmed;
    for (const QLatin1String scheme : { QLatin1String("http://"), QLatin1String("https://") }) {
        if (rest.startsWith(scheme, Qt::CaseInsensitive)) {
            rest = rest.mid(scheme.size());
            break;
        }
    }
    rest = rest.section(QLatin1Char('/'), 0, 0).trimmed();
    // A bare IPv6 literal has colons of its own and no room for a port.
    if (rest.count(QLatin1Char(':')) > 1 && !rest.startsWith(QLatin1Char('[')))
        return { std::nullopt, rest.toLower() };
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    // A port needs text on both sides of the colon, so ":81" stays whole as the host.
    if (colon > 0 && colon < rest.size() - 1) {
        bool ok = false;
        const int port = rest.mid(colon + 1).toInt(&ok);
        if (ok)
            return { port, rest.left(colon).trimmed() };
    }
    return { std::nullopt, rest };
}

QString normalize(const QString &text)
{
    return parse(text).host;
}

std::optional<int> portValueOrNull(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

bool isLikelyIpAddress(const QString &text)
{
    return FrigateServerConfig::isLikelyIpHost(text);
}

Mode inferMode(const QString &text)
{
    return isLikelyIpAddress(normalize(text)) ? Mode::Ip : Mode::Domain;
}

QString buildBaseUrl(Mode mode, const QString &portText, const QString &addressText, bool https)
{
    const Parsed parsed = parse(addressText);
    if (parsed.host.isEmpty())
        return {};
    const QString scheme = https ? QStringLiteral("https") : QStringLiteral("http");
    // An IPv6 literal needs its brackets back, or the port would read as part of the address.
    const QString host = parsed.host.contains(QLatin1Char(':')) && !parsed.host.startsWith(QLatin1Char('['))
        ? QLatin1Char('[') + parsed.host + QLatin1Char(']')
        : parsed.host;
    // The port in the address wins over the port field, and it is not range-checked here.
    std::optional<int> port = parsed.port ? parsed.port : portValueOrNull(portText);
    if (mode == Mode::Ip && !port)
        port = https ? 8971 : 5000;
    if (!port)
        return scheme + QStringLiteral("://") + host;
    return scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(*port);
}

QString suggestedPort(Mode mode, const QString &addressText, bool ssl, const QString &current)
{
    const auto explicitPort = parse(addressText).port;
    if (mode == Mode::Ip) {
        if (explicitPort)
            return QString::number(*explicitPort);
        return ssl ? QStringLiteral("8971") : QStringLiteral("5000");
    }
    return explicitPort ? current : QString();
}

int portValueOrDefault(Mode mode, const QString &portText, bool https)
{
    // An unreadable or out-of-range port, such as "0" or "70000", gets the default just like an
    // empty field.
    if (const auto port = portValueOrNull(portText))
        return *port;
    if (mode == Mode::Domain)
        return https ? 443 : 80;
    return https ? 8971 : 5000;
}

// The text needs its scheme: "cam:5000" is read as scheme "cam" without a host and gives nothing.
std::optional<QUrl> tryParseUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isUsableBaseUrl(const QString &text)
{
    const auto url = tryParseUrl(text);
    // QUrl already rejects ports above 65535, so 0 is the one value left to exclude.
    if (!url || url->port() == 0)
        return false;
    const QString host = url->host();
    if (host.size() > 253)
        return false;
    // An IPv6 literal has no labels.
    if (host.contains(QLatin1Char(':')))
        return true;
    const auto labels = host.split(QLatin1Char('.'));
    // An empty label rules out "a..b" and also a name that ends in a dot.
    return std::all_of(labels.begin(), labels.end(), [](const QString &label) {
        return !label.isEmpty() && label.size() <= 63;
    });
}

namespace
{

    Form formFromBase(const QUrl &url, bool ssl)
    {
        const Mode mode = isLikelyIpAddress(url.host()) ? Mode::Ip : Mode::Domain;
        QString port;
        if (url.port() >= 0)
            port = QString::number(url.port());
        else if (mode == Mode::Ip)
            port = ssl ? QStringLiteral("8971") : QStringLiteral("5000");
        return { mode, ssl, url.host(), port };
    }

    // A blank base and an unreadable one both count as not stored.
    std::optional<QUrl> storedBase(const QString &text)
    {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? std::nullopt : tryParseUrl(trimmed);
    }

    std::optional<QString> trimmedOrNone(const QString &text)
    {
        const QString t = text.trimmed();
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    }

    // A password goes to the server exactly as typed; only a blank one counts as none.
    std::optional<QString> secretOrNone(const QString &text)
    {
        return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
    }

    // QUrl::host() returns an IPv6 address without brackets; they are put back before the text is
    // parsed again.
    QString bracketed(const QString &host)
    {
        return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    }

    // With SSL on the port field belongs to https. Plain http keeps the port it had for this host,
    // else the mode's plain default, and never takes https's own port: http on a TLS port only
    // fails. "" when no other port is left.
    QString plainBaseBeside(Mode mode, const QUrl &https, const FrigateServerConfig &stored)
    {
        // An https base without a written port occupies 443.
        const int tlsPort = https.port(443);
        QString port;
        const auto old = storedBase(stored.httpBase);
        // A stored base without a port reports -1, fails the test for > 0 and leaves the choice to
        // the mode's default.
        if (old && old->host().compare(https.host(), Qt::CaseInsensitive) == 0 && old->port() > 0
            && old->port() != tlsPort)
            port = QString::number(old->port());
        const QString base = buildBaseUrl(mode, port, bracketed(https.host()), false);
        const auto plain = tryParseUrl(base);
        return plain && plain->port(80) != tlsPort ? base : QString();
    }

} // namespace

Form formFromConfig(const FrigateServerConfig &config)
{
    const auto https = storedBase(config.httpsBase);
    const auto http = storedBase(config.httpBase);
    if (https) {
        // A stored https base means SSL on, but the host is the one the record uses: with http
        // preferred that is the http base's, which may differ from a stale https one.
        if (config.preferHttps || !http)
            return formFromBase(*https, true);
        Form form = formFromBase(*http, true);
        const bool sameHost = https->host().compare(http->host(), Qt::CaseInsensitive) == 0;
        if (sameHost && https->port() >= 0)
            form.port = QString::number(https->port());
        else
            form.port = form.mode == Mode::Ip ? QStringLiteral("8971") : QString();
        return form;
    }
    if (!http)
        return {};
    return formFromBase(*http, false);
}

Fields fieldsFromConfig(const FrigateServerConfig &stored)
{
    Fields f;
    f.address = formFromConfig(stored);
    f.preferHttps = stored.preferHttps;
    f.allowBadCert = stored.allowBadCert;
    // Absent values become empty fields, which buildConfig() turns back into absent ones.
    f.username = stored.username.value_or(QString());
    f.password = stored.password.value_or(QString());
    f.mqttHost = stored.mqttHost.value_or(QString());
    f.mqttPort = QString::number(stored.mqttPort);
    f.mqttUsername = stored.mqttUsername.value_or(QString());
    f.mqttPassword = stored.mqttPassword.value_or(QString());
    f.mqttTopicPrefix = stored.mqttTopicPrefix;
    return f;
}

FrigateServerConfig buildConfig(const Fields &fields, const FrigateServerConfig &stored)
{
    const Form &a = fields.address;
    FrigateServerConfig config;
    // A new record starts with the default bases, so each branch below has to write both of them.
    config.httpsBase = a.ssl ? buildBaseUrl(a.mode, a.port, a.host, true) : QString();
    if (!a.ssl) {
        config.httpBase = buildBaseUrl(a.mode, a.port, a.host, false);
    } else if (const auto https = tryParseUrl(config.httpsBase)) {
        config.httpBase = plainBaseBeside(a.mode, *https, stored);
    } else {
        config.httpBase.clear();
    }
    config.username = trimmedOrNone(fields.username);
    config.password = secretOrNone(fields.password);
    // A server marked HTTPS never gets a login or a password over plain http.
    const bool credentials = config.username && config.password;
    // Without SSL there is no https base, so neither this flag nor the certificate exception can
    // stay on.
    config.preferHttps = a.ssl && (fields.preferHttps || credentials || config.httpBase.isEmpty());
    config.allowBadCert = a.ssl && fields.allowBadCert;
    config.mqttHost = trimmedOrNone(fields.mqttHost);
    // An unusable MQTT port is replaced by 1883 without an error.
    config.mqttPort = portValueOrNull(fields.mqttPort).value_or(1883);
    config.mqttUsername = trimmedOrNone(fields.mqttUsername);
    config.mqttPassword = secretOrNone(fields.mqttPassword);
    config.mqttTopicPrefix =
        fields.mqttTopicPrefix.trimmed().isEmpty() ? QStringLiteral("frigate") : fields.mqttTopicPrefix.trimmed();
    // The fields have no media port, so it would be lost on saving if it were not copied.
    config.mediaPort = stored.mediaPort;
    return config;
}

bool preferHttpsForced(const Fields &fields, const FrigateServerConfig &stored)
{
    // With the switch off, a result that still prefers https can only come from the credentials or
    // from a missing http base.
    Fields unset = fields;
    unset.preferHttps = false;
    return buildConfig(unset, stored).preferHttps;
}

QString inferServerHost(const FrigateServerConfig &config)
{
    const auto url = tryParseUrl(config.preferHttps ? config.httpsBase : config.httpBase);
    return url ? url->host() : QString();
}

} // namespace HostInput
