#pragma once

#include "localeprefs.h"
#include "localetag.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The user's language choice for the application's life: none follows the system, otherwise
/// one fixed locale. Reads "app.lang" once when created and stores each change.
class LocaleController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// "" while following the system, else e.g. "zh-Hant" or "en".
    Q_PROPERTY(QString locale READ localeName NOTIFY localeChanged FINAL)

public:
    /// On the application's own preferences.
    explicit LocaleController(QObject *parent = nullptr);
    /// On `preferences` (not owned).
    explicit LocaleController(Preferences *preferences, QObject *parent = nullptr);

    std::optional<LocaleTag> locale() const { return m_locale; }
    QString localeName() const { return m_locale ? m_locale->name() : QString(); }

    /// Publishes the choice at once, then stores it; false when storing failed (the choice stays
    /// in effect for this run).
    bool setLocale(const std::optional<LocaleTag> &locale);
    /// QML's form: "" or "system" follows the system, otherwise a locale name such as "zh-Hans".
    Q_INVOKABLE bool setLocale(const QString &name);

    static std::optional<LocaleTag> parseTag(const QString &stored);
    static QString toTag(const std::optional<LocaleTag> &locale);

Q_SIGNALS:
    void localeChanged();

private:
    void load();
    void publish(const std::optional<LocaleTag> &locale);

    LocalePrefs m_prefs;
    std::optional<LocaleTag> m_locale;
};
