#include "localeprefs.h"

#include "log.h"
#include "preferences.h"

LocalePrefs::LocalePrefs()
    : m_own(std::make_unique<Preferences>())
    , m_preferences(m_own.get())
{
}

LocalePrefs::LocalePrefs(Preferences *preferences)
    : m_preferences(preferences)
{
}

LocalePrefs::~LocalePrefs() = default;

std::optional<QString> LocalePrefs::loadLangTag() const
{
    const QVariant stored = m_preferences->value(QLatin1String(Key));
    if (!m_preferences->readable() || !stored.isValid())
        return std::nullopt;
    return stored.toString();
}

bool LocalePrefs::saveLangTag(const QString &tag)
{
    if (m_preferences->setValue(QLatin1String(Key), tag))
        return true;
    Log::w(lcI18n, QStringLiteral("could not store %1").arg(QLatin1String(Key)));
    return false;
}
