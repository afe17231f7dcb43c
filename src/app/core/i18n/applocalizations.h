#pragma once

#include "localecontroller.h"
#include "localerules.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QJSEngine;
class QQmlEngine;
class QTranslator;

/// The texts in effect: resolves the app's locale (or the system's languages) to one of the
/// catalogue's classes and serves its texts. QML reads them with qsTrId("key"); a change of
/// class re-renders every such binding. The singleton `AppLocalizations` (one per engine, with
/// its own LocaleController) is the application's; C++ uses text() and the two operations.
class AppLocalizations : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(LocaleController *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    /// The system's preferred languages, most wanted first (the platform's list by default).
    Q_PROPERTY(
        QStringList systemLanguages READ systemLanguages WRITE setSystemLanguages NOTIFY systemLanguagesChanged FINAL)
    /// The supported locale in effect: "en", "zh", "zh-Hans" or "zh-Hant".
    Q_PROPERTY(QString resolvedLocale READ resolvedLocale NOTIFY textsChanged FINAL)

public:
    // No default argument: Qt 6.4 would build the singleton with it instead of create().
    explicit AppLocalizations(QObject *parent);
    static AppLocalizations *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    ~AppLocalizations() override;

    LocaleController *controller() const { return m_controller; }
    void setController(LocaleController *controller);
    QStringList systemLanguages() const { return m_systemLanguages; }
    void setSystemLanguages(const QStringList &languages);
    /// The engine whose qsTrId bindings follow the texts, when this object was not made by QML.
    void setEngine(QQmlEngine *engine);

    LocaleTag resolved() const { return m_resolved; }
    QString resolvedLocale() const { return m_resolved.name(); }
    LocaleRules::TextClass textClass() const { return m_textClass; }

    /// The key's text in effect; the key itself when the catalogue has no such text.
    Q_INVOKABLE QString text(const QString &key) const;
    /// The key's text in the class of `localizations`; without them, in the system's languages.
    static QString text(const AppLocalizations *localizations, const QString &key);
    QString eventObjectIsLabel(const QVariant &label) const;
    QString eventSubmittedToPlusWithId(const QVariant &id) const;
    /// The point-of-use choice for a text that is not in the catalogue.
    QString choose(const QString &english, const QString &simplified, const QString &traditional) const;

Q_SIGNALS:
    void controllerChanged();
    void systemLanguagesChanged();
    void textsChanged();

private:
    void update();

    QPointer<LocaleController> m_controller;
    QStringList m_systemLanguages;
    QPointer<QQmlEngine> m_engine;
    LocaleTag m_resolved;
    LocaleRules::TextClass m_textClass = LocaleRules::TextClass::En;
    std::unique_ptr<QTranslator> m_translator;
    bool m_installed = false;
};
