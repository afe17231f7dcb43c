#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

/// How the application reaches its Frigate server: the two base addresses and which one is used,
/// the certificate policy, the login and the MQTT broker. A value type: a change makes a new record.
/// The two passwords are never part of the stored JSON; the credential store keeps them.
struct FrigateServerConfig {
    QString httpBase = defaultHttpBase();
    QString httpsBase = defaultHttpsBase();
    bool preferHttps = false;
    bool allowBadCert = false;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<int> mediaPort; // 1..65535 when present
    std::optional<QString> mqttHost; // trimmed, never empty; absent = host of the preferred base
    int mqttPort = 1883; // 1..65535
    std::optional<QString> mqttUsername;
    std::optional<QString> mqttPassword;
    QString mqttTopicPrefix = QStringLiteral("frigate");

    static QString defaultHttpBase();
    static QString defaultHttpsBase();
    /// The built-in record used while nothing is stored.
    static FrigateServerConfig builtInDefault() { return {}; }

    /// Decodes stored text; on failure returns nothing and puts the decoder's or the type error in `error`.
    static std::optional<FrigateServerConfig> fromJson(const QString &text, QString *error = nullptr);
    static std::optional<FrigateServerConfig> fromMap(const QJsonObject &map, QString *error = nullptr);
    /// The stored form (without passwords). Key order is kept by toJson(), not by QJsonObject.
    QJsonObject toMap() const;
    QString toJson() const;

    /// MQTT edits keep every connection field; absent optional arguments keep the current value.
    FrigateServerConfig copyWith(int mqttPort,
        const QString &mqttTopicPrefix,
        std::optional<QString> mqttHost = std::nullopt,
        std::optional<QString> mqttUsername = std::nullopt,
        std::optional<QString> mqttPassword = std::nullopt) const;

    bool hasAuth() const;
    std::optional<QString> basicAuthValue() const;
    /// The preferred base as typed, trimmed.
    QString preferredBase() const;
    std::optional<QUrl> baseUri() const;
    QString playbackBaseUrl() const;
    /// Re-homes a media URL that the server reported onto the configured base; fully encoded.
    QString rewriteForPlayback(const QString &url) const;

    static bool isLikelyIpHost(const QString &text);

    bool operator==(const FrigateServerConfig &) const = default;
};
