#include "themeprefsnotifier.h"

#include "log.h"
#include "preferences.h"

ThemePrefsNotifier::ThemePrefsNotifier(QObject *parent)
    : QObject(parent)
    , m_own(std::make_unique<Preferences>())
    , m_preferences(m_own.get())
{
    load();
}

ThemePrefsNotifier::ThemePrefsNotifier(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    load();
}

ThemePrefsNotifier::~ThemePrefsNotifier() = default;

ThemeMode::Value ThemePrefsNotifier::parseMode(const QString &text)
{
    if (text == QLatin1String("light"))
        return ThemeMode::Light;
    if (text == QLatin1String("dark"))
        return ThemeMode::Dark;
    return ThemeMode::System;
}

QString ThemePrefsNotifier::modeText(ThemeMode::Value mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

// Read at creation, before the first frame: the window never shows the defaults first, and no
// later read can overwrite a choice the user has already made.
void ThemePrefsNotifier::load()
{
    if (!m_preferences->readable()) {
        Log::w(lcTheme, QStringLiteral("theme preferences unreadable; using the defaults"));
        return;
    }
    ThemePrefs loaded;
    loaded.mode = parseMode(m_preferences->value(QLatin1String(ModeKey)).toString());
    bool ok = false;
    const qlonglong stored = m_preferences->value(QLatin1String(SeedColorKey)).toLongLong(&ok);
    if (ok)
        loaded.seedColor = static_cast<QRgb>(stored & 0xFFFFFFFF);
    m_state = loaded;
}

bool ThemePrefsNotifier::write(const char *key, const QVariant &value)
{
    if (m_preferences->setValue(QLatin1String(key), value))
        return true;
    Log::w(lcTheme, QStringLiteral("could not store %1").arg(QLatin1String(key)));
    return false;
}

void ThemePrefsNotifier::publish(const ThemePrefs &state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

bool ThemePrefsNotifier::setMode(ThemeMode::Value mode)
{
    if (!write(ModeKey, modeText(mode)))
        return false;
    publish(m_state.copyWith(mode));
    return true;
}

bool ThemePrefsNotifier::setSeedColor(QRgb argb)
{
    if (!write(SeedColorKey, static_cast<qlonglong>(argb)))
        return false;
    publish(m_state.copyWith(std::nullopt, argb));
    return true;
}

bool ThemePrefsNotifier::setSeedColor(const QColor &color)
{
    return setSeedColor(color.rgba());
}
