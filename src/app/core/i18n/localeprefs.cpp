#include "localeprefs.h"

#include "log.h"

#include <QSettings>

LocalePrefs::LocalePrefs()
    : m_ownSettings(std::make_unique<QSettings>())
    , m_settings(m_ownSettings.get())
{
}

LocalePrefs::LocalePrefs(QSettings *settings)
    : m_settings(settings)
{
}

LocalePrefs::~LocalePrefs() = default;

std::optional<QString> LocalePrefs::loadLangTag() const
{
    if (m_settings->status() != QSettings::NoError || !m_settings->contains(QLatin1String(Key)))
        return std::nullopt;
    return m_settings->value(QLatin1String(Key)).toString();
}

bool LocalePrefs::saveLangTag(const QString &tag)
{
    m_settings->setValue(QLatin1String(Key), tag);
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    Log::w(lcI18n, QStringLiteral("could not store %1").arg(QLatin1String(Key)));
    return false;
}
