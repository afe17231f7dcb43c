#include "themeprefsnotifier.h"

#include "log.h"

#include <QSettings>

ThemePrefsNotifier::ThemePrefsNotifier(QObject *parent)
    : QObject(parent)
    , m_ownSettings(std::make_unique<QSettings>())
    , m_settings(m_ownSettings.get())
{
    load();
}

ThemePrefsNotifier::ThemePrefsNotifier(QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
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
    if (m_settings->status() != QSettings::NoError) {
        Log::w(lcTheme, QStringLiteral("theme preferences unreadable; using the defaults"));
        return;
    }
    ThemePrefs loaded;
    loaded.mode = parseMode(m_settings->value(QLatin1String(ModeKey)).toString());
    bool ok = false;
    const qlonglong stored = m_settings->value(QLatin1String(SeedColorKey)).toLongLong(&ok);
    if (ok)
        loaded.seedColor = static_cast<QRgb>(stored & 0xFFFFFFFF);
    m_state = loaded;
}

bool ThemePrefsNotifier::write(const char *key, const QVariant &value)
{
    m_settings->setValue(QLatin1String(key), value);
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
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
