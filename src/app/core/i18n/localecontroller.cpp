#include "localecontroller.h"

LocaleController::LocaleController(QObject *parent)
    : QObject(parent)
{
    load();
}

LocaleController::LocaleController(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_prefs(preferences)
{
    load();
}

// Read at creation, before the first frame: the interface starts in the stored language, and no
// late read can overwrite a choice the user has made meanwhile.
void LocaleController::load()
{
    if (const auto stored = m_prefs.loadLangTag())
        m_locale = parseTag(*stored);
}

std::optional<LocaleTag> LocaleController::parseTag(const QString &stored)
{
    const QString zh = QStringLiteral("zh");
    if (stored == QLatin1String("zh_Hans"))
        return LocaleTag { zh, QStringLiteral("Hans"), {} };
    if (stored == QLatin1String("zh_Hant"))
        return LocaleTag { zh, QStringLiteral("Hant"), {} };
    if (stored == zh)
        return LocaleTag { zh, {}, {} };
    if (stored == QLatin1String("en"))
        return LocaleTag { QStringLiteral("en"), {}, {} };
    return std::nullopt; // absent, "", "system" and anything else follow the system
}

QString LocaleController::toTag(const std::optional<LocaleTag> &locale)
{
    if (!locale)
        return QStringLiteral("system");
    if (locale->language == QLatin1String("zh")) {
        if (locale->script == QLatin1String("Hans"))
            return QStringLiteral("zh_Hans");
        if (locale->script == QLatin1String("Hant"))
            return QStringLiteral("zh_Hant");
        return QStringLiteral("zh");
    }
    if (locale->language == QLatin1String("en"))
        return QStringLiteral("en");
    return QStringLiteral("system");
}

void LocaleController::publish(const std::optional<LocaleTag> &locale)
{
    if (locale == m_locale)
        return;
    m_locale = locale;
    Q_EMIT localeChanged();
}

bool LocaleController::setLocale(const std::optional<LocaleTag> &locale)
{
    publish(locale);
    return m_prefs.saveLangTag(toTag(locale));
}

bool LocaleController::setLocale(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("system"))
        return setLocale(std::optional<LocaleTag>());
    return setLocale(std::optional<LocaleTag>(LocaleTag::parse(name)));
}
