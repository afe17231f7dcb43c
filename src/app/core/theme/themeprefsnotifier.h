#pragma once

#include "themeprefs.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Preferences;

/// Holds the theme preferences for the application's life: reads "app.themeMode" and
/// "app.themeSeedColor" once when created and writes each change before publishing it.
class ThemePrefsNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ThemeMode::Value mode READ mode NOTIFY stateChanged FINAL)
    Q_PROPERTY(QColor seedColor READ seedColor NOTIFY stateChanged FINAL)

public:
    static constexpr auto ModeKey = "app.themeMode";
    static constexpr auto SeedColorKey = "app.themeSeedColor";

    /// On the application's own preferences.
    explicit ThemePrefsNotifier(QObject *parent = nullptr);
    /// Reads and writes through `preferences` (not owned), e.g. a file of a test's own.
    explicit ThemePrefsNotifier(Preferences *preferences, QObject *parent = nullptr);
    ~ThemePrefsNotifier() override;

    ThemePrefs state() const { return m_state; }
    ThemeMode::Value mode() const { return m_state.mode; }
    QColor seedColor() const { return QColor::fromRgba(m_state.seedColor); }

    /// Each returns false, leaving the state as it was, when the preference could not be written.
    Q_INVOKABLE bool setMode(ThemeMode::Value mode);
    Q_INVOKABLE bool setSeedColor(const QColor &color);
    bool setSeedColor(QRgb argb);

    static ThemeMode::Value parseMode(const QString &text);
    static QString modeText(ThemeMode::Value mode);

Q_SIGNALS:
    void stateChanged();

private:
    void load();
    bool write(const char *key, const QVariant &value);
    void publish(const ThemePrefs &state);

    std::unique_ptr<Preferences> m_own;
    Preferences *m_preferences;
    ThemePrefs m_state;
};
