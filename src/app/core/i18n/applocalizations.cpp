#include "applocalizations.h"

#include "apptexts.h"
#include "localecontroller.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QTranslator>

namespace
{
/// Answers qsTrId lookups (no context) from the catalogue; everything else falls through to
/// the other translators.
class CatalogueTranslator : public QTranslator
{
public:
    explicit CatalogueTranslator(const AppLocalizations *owner)
        : m_owner(owner)
    {
    }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if ((context && *context) || !sourceText)
            return {};
        return AppTexts::text(m_owner->textClass(), QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }

private:
    const AppLocalizations *m_owner;
};
} // namespace

AppLocalizations::AppLocalizations(QObject *parent)
    : QObject(parent)
    , m_systemLanguages(QLocale::system().uiLanguages())
    , m_translator(std::make_unique<CatalogueTranslator>(this))
{
    update();
}

AppLocalizations *AppLocalizations::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    auto *localizations = new AppLocalizations(nullptr);
    localizations->setEngine(qmlEngine);
    localizations->setController(new LocaleController(localizations));
    return localizations;
}

AppLocalizations::~AppLocalizations()
{
    if (m_installed)
        QCoreApplication::removeTranslator(m_translator.get());
}

void AppLocalizations::setController(LocaleController *controller)
{
    if (controller == m_controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller)
        connect(m_controller, &LocaleController::localeChanged, this, &AppLocalizations::update);
    Q_EMIT controllerChanged();
    update();
}

void AppLocalizations::setSystemLanguages(const QStringList &languages)
{
    if (languages == m_systemLanguages)
        return;
    m_systemLanguages = languages;
    Q_EMIT systemLanguagesChanged();
    update();
}

void AppLocalizations::setEngine(QQmlEngine *engine)
{
    m_engine = engine;
}

void AppLocalizations::update()
{
    const auto appLocale = m_controller ? m_controller->locale() : std::nullopt;
    const LocaleTag resolved = LocaleRules::resolve(appLocale, m_systemLanguages);
    // resolve() only gives supported locales, so a class always exists.
    const auto textClass = LocaleRules::textClassFor(resolved).value_or(LocaleRules::TextClass::En);
    const bool first = !m_installed;
    if (!first && resolved == m_resolved && textClass == m_textClass)
        return;
    m_resolved = resolved;
    m_textClass = textClass;

    if (QCoreApplication::instance()) {
        // Installing sends LanguageChange to the application; a reinstall moves ours to the front.
        if (m_installed)
            QCoreApplication::removeTranslator(m_translator.get());
        m_installed = QCoreApplication::installTranslator(m_translator.get());
    }
    for (QQmlEngine *engine : { qmlEngine(this), m_engine.data() })
        if (engine)
            engine->retranslate();
    if (!first)
        Q_EMIT textsChanged();
}

QString AppLocalizations::text(const QString &key) const
{
    const QString found = AppTexts::text(m_textClass, key);
    return found.isNull() ? key : found;
}

QString AppLocalizations::text(const AppLocalizations *localizations, const QString &key)
{
    if (localizations)
        return localizations->text(key);
    const LocaleTag system = LocaleRules::resolve(std::nullopt, QLocale::system().uiLanguages());
    const QString found = AppTexts::text(LocaleRules::textClassFor(system).value_or(LocaleRules::TextClass::En), key);
    return found.isNull() ? key : found;
}

QString AppLocalizations::eventObjectIsLabel(const QVariant &label) const
{
    return text(QStringLiteral("eventObjectIsLabel")).arg(label.toString());
}

QString AppLocalizations::eventSubmittedToPlusWithId(const QVariant &id) const
{
    return text(QStringLiteral("eventSubmittedToPlusWithId")).arg(id.toString());
}

QString AppLocalizations::choose(const QString &english, const QString &simplified, const QString &traditional) const
{
    return LocaleRules::pick(m_textClass, english, simplified, traditional);
}
