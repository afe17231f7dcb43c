#pragma once

#include "frigateserverconfig.h"

#include <QString>
#include <QUrl>

#include <optional>

/// Reading what the user typed into the server address field: host and explicit port, the port
/// field, the IP-or-domain decision, the base addresses built from them, and the way back from a
/// stored configuration to the fields. Pure functions, shared by the setup page and the settings.
namespace HostInput
{

enum class Mode { Ip, Domain };

struct Parsed {
    std::optional<int> port; // as written in the address, not range-checked
    QString host;
    bool operator==(const Parsed &) const = default;
};

Parsed parse(const QString &text);
QString normalize(const QString &text);
/// The whole number in the trimmed text when it lies in 1..65535.
std::optional<int> portValueOrNull(const QString &text);
bool isLikelyIpAddress(const QString &text);
Mode inferMode(const QString &text);
/// Domain mode leaves the port out when none is given; IP mode falls back to 5000 / 8971.
QString buildBaseUrl(Mode mode, const QString &portText, const QString &addressText, bool https);
/// The port field's text after a change of mode or SSL: the address's own port, the IP-mode
/// default, or in domain mode empty unless the address names a port (then `current` stays).
QString suggestedPort(Mode mode, const QString &addressText, bool ssl, const QString &current);

/// The port field's value, else the default of the mode: 443 / 80 for a domain, 8971 / 5000 for an IP.
int portValueOrDefault(Mode mode, const QString &portText, bool https);
/// The trimmed text as a URL with a host; nothing otherwise.
std::optional<QUrl> tryParseUrl(const QString &text);
/// Whether a base URL built by these rules can reach a server: it parses, its port lies in
/// 1..65535 and its host is a name a resolver takes (at most 253 characters, labels of at most 63)
/// or an IP literal. A host with blanks or markup, or a port out of range, is none.
bool isUsableBaseUrl(const QString &text);

/// The address fields as a form shows them.
struct Form {
    Mode mode = Mode::Ip;
    bool ssl = false;
    QString host;
    QString port = QStringLiteral("5000");
    bool operator==(const Form &) const = default;
};
/// The fields of a stored configuration: a stored https base means SSL on; the host is that of the
/// base the record uses (with http preferred, the http base's); the port field is https's with SSL
/// on, kept as written, 443 and 80 included.
Form formFromConfig(const FrigateServerConfig &config);

/// Everything the settings screen edits of a connection.
struct Fields {
    Form address;
    bool preferHttps = false;
    bool allowBadCert = false;
    QString username;
    QString password;
    QString mqttHost;
    QString mqttPort;
    QString mqttUsername;
    QString mqttPassword;
    QString mqttTopicPrefix;
};
/// Fields as `stored` holds them.
Fields fieldsFromConfig(const FrigateServerConfig &stored);
/// A new configuration from the fields. What the fields do not show is kept from `stored`: the
/// media port, and with SSL on the http base's own port when it names the same host (otherwise
/// the mode's plain default). With SSL on, plain http never gets https's port (no plain port left
/// means no http base), and a login makes https preferred, so credentials never travel in clear.
/// Passwords are kept as typed; a blank one is none.
FrigateServerConfig buildConfig(const Fields &fields, const FrigateServerConfig &stored);
/// Whether buildConfig prefers https whatever the Prefer HTTPS switch says.
bool preferHttpsForced(const Fields &fields, const FrigateServerConfig &stored);
/// The host of the base the configuration prefers; "" when none can be read.
QString inferServerHost(const FrigateServerConfig &config);

} // namespace HostInput
