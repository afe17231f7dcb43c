#include "settingsrepository.h"

#include "log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

const QString SettingsRepository::kServerConfigKey = QStringLiteral("frigate_server_config_v1");
const QString SettingsRepository::kPasswordEntry = QStringLiteral("frigate_server_password");
const QString SettingsRepository::kMqttPasswordEntry = QStringLiteral("frigate_mqtt_password");

namespace
{

const QString kPasswordKey = QStringLiteral("password");
const QString kMqttPasswordKey = QStringLiteral("mqttPassword");

ApiError failure(const QString &message)
{
    return ApiError { ApiError::Kind::Unknown, 0, message, {} };
}

// A password comes back exactly as it was typed; a blank one counts as none.
std::optional<QString> secretOrAbsent(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

SettingsRepository::SettingsRepository(std::shared_ptr<CredentialStore> credentials, QString settingsFile)
    : m_credentials(std::move(credentials))
    , m_settingsFile(std::move(settingsFile))
{
}

std::unique_ptr<QSettings> SettingsRepository::openSettings() const
{
    auto settings = m_settingsFile.isEmpty() ? std::make_unique<QSettings>()
                                             : std::make_unique<QSettings>(m_settingsFile, QSettings::IniFormat);
    restrictToOwner(settings->fileName());
    return settings;
}

void SettingsRepository::restrictToOwner(const QString &fileName)
{
    if (QFile::exists(fileName))
        QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
}

QString SettingsRepository::storedText() const
{
    return openSettings()->value(kServerConfigKey).toString();
}

ApiStatus SettingsRepository::writeText(const QString &text) const
{
    auto settings = openSettings();
    if (text.isNull())
        settings->remove(kServerConfigKey);
    else
        settings->setValue(kServerConfigKey, text);
    settings->sync();
    // A file written for the first time gets the default permissions.
    restrictToOwner(settings->fileName());
    if (settings->status() != QSettings::NoError)
        return failure(QStringLiteral("Cannot write the application settings"));
    return Done {};
}

bool SettingsRepository::hasSavedServer() const
{
    return !storedText().trimmed().isEmpty();
}

QCoro::Task<ApiStatus> SettingsRepository::writeSecret(QString entry, std::optional<QString> value)
{
    auto self = shared_from_this();
    if (value)
        co_return co_await m_credentials->write(entry, *value);
    co_return co_await m_credentials->remove(entry);
}

QCoro::Task<ApiResult<FrigateServerConfig>> SettingsRepository::loadServer()
{
    auto self = shared_from_this();
    const QString text = storedText();
    if (text.trimmed().isEmpty())
        co_return failure(QStringLiteral("No server configured"));
    QString parseError;
    auto record = FrigateServerConfig::fromJson(text, &parseError);
    if (!record)
        co_return failure(parseError);

    // Texts written before the credential store was used still carry the passwords: move each one
    // found there; the text is rewritten only once the store holds them, so nothing is lost.
    const QJsonObject map = QJsonDocument::fromJson(text.toUtf8()).object();
    const bool inText[] = { map.contains(kPasswordKey), map.contains(kMqttPasswordKey) };
    ApiStatus migrated = Done {};
    for (int i = 0; i < 2; ++i) {
        const QString &entry = i == 0 ? kPasswordEntry : kMqttPasswordEntry;
        auto &field = i == 0 ? record->password : record->mqttPassword;
        if (inText[i]) {
            const auto stored = co_await writeSecret(entry, field);
            if (migrated && !stored)
                migrated = stored;
            continue;
        }
        auto secret = co_await m_credentials->read(entry);
        if (!secret)
            co_return secret.error();
        field = i == 0 ? *secret : secretOrAbsent(*secret);
    }
    if (!inText[0] && !inText[1])
        co_return *record;
    // A password the credential store refused leaves the file all the same: it is kept for this
    // run and must be entered again next time.
    if (!migrated) {
        Log::w(lcState,
            QStringLiteral("[ServerConfig] the credential store refused the saved password, which is removed from "
                           "the settings file and kept for this run only: ")
                + migrated.error().message);
        m_droppedFromText = true;
    }
    const auto rewritten = writeText(record->toJson());
    if (!rewritten)
        Log::w(lcState, QStringLiteral("[ServerConfig] password migration failed: ") + rewritten.error().message);
    co_return *record;
}

QCoro::Task<ApiStatus> SettingsRepository::saveServer(FrigateServerConfig config)
{
    auto self = shared_from_this();
    const auto password = co_await writeSecret(kPasswordEntry, config.password);
    if (!password)
        co_return password;
    const auto mqttPassword = co_await writeSecret(kMqttPasswordEntry, config.mqttPassword);
    if (!mqttPassword)
        co_return mqttPassword;
    co_return writeText(config.toJson());
}

QCoro::Task<ApiStatus> SettingsRepository::deleteServer()
{
    auto self = shared_from_this();
    // The stored text goes first: a credential store that is unavailable must not keep a
    // server configured after the user dropped it.
    const auto text = writeText(QString());
    const auto password = co_await m_credentials->remove(kPasswordEntry);
    const auto mqttPassword = co_await m_credentials->remove(kMqttPasswordEntry);
    for (const ApiStatus *status : { &text, &password, &mqttPassword }) {
        if (!*status)
            co_return *status;
    }
    co_return Done {};
}
