#include "pagestate.h"

#include "applocalizations.h"
#include "frigateapiclient.h"
#include "responsivelayout.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>

PageState::PageState(QObject *parent)
    : QObject(parent)
{
}

PageState::~PageState()
{
    // Coroutines that resume from the scope's aborts below see their tickets stale first.
    m_loads->alive = false;
    m_life->alive = false;
}

void PageState::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    if (m_services)
        disconnect(m_services, &AppServices::localizationsChanged, this, nullptr);
    m_services = services;
    if (services)
        connect(services, &AppServices::localizationsChanged, this, &PageState::followTexts);
    Q_EMIT servicesChanged();
    followTexts();
    if (m_complete)
        pageReady();
}

void PageState::followTexts()
{
    disconnect(m_texts);
    if (auto *localizations = m_services ? m_services->localizations() : nullptr)
        m_texts = connect(localizations, &AppLocalizations::textsChanged, this, &PageState::textsChanged);
    Q_EMIT textsChanged();
}

void PageState::setWindowWidth(qreal width)
{
    if (qFuzzyCompare(1 + m_windowWidth, 1 + width)) // shifted: qFuzzyCompare cannot take 0
        return;
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
}

PageState::WidthClass PageState::widthClassOf(qreal width)
{
    if (width >= ResponsiveLayout::DesktopWidth)
        return Expanded;
    if (width >= ResponsiveLayout::TabletWidth)
        return Medium;
    return Compact;
}

QString PageState::textFor(const QString &key) const
{
    return AppServices::textFor(m_services, key);
}

void PageState::componentComplete()
{
    m_complete = true;
    attachNavigator();
    pageReady();
}

void PageState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void PageState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

PageState::LoadTicket PageState::beginLoad()
{
    return { m_loads, ++m_loads->newest };
}

std::shared_ptr<FrigateApiClient> PageState::apiClient() const
{
    return m_services ? m_services->apiClient() : nullptr;
}

QString PageState::noServerText() const
{
    const QString why = m_services ? m_services->frigateApiClientProvider()->errorText() : QString();
    return why.isEmpty() ? textFor("noServer") : why;
}

ApiError PageState::noServerError() const
{
    return ApiError { ApiError::Kind::Connection, 0, noServerText(), {} };
}

QCoro::Task<HttpResult> PageState::send(HttpRequest request)
{
    const auto client = apiClient();
    if (!client)
        co_return noServerError();
    request.scope = scope();
    co_return co_await client->send(std::move(request), FrigateApiClient::Login::Automatic);
}

void PageState::attachNavigator()
{
    auto *context = qmlContext(this);
    if (!context || m_navigator)
        return;
    // The singleton as the page's own QML names it.
    QQmlExpression lookup(context, this, QStringLiteral("AppNavigator"));
    m_navigator = lookup.evaluate().value<QObject *>();
    if (!m_navigator)
        return;
    connect(m_navigator, SIGNAL(topChanged()), this, SLOT(updateCovered()));
    updateCovered();
}

QQuickItem *PageState::pageItem() const
{
    auto *stack = m_navigator ? m_navigator->property("stack").value<QQuickItem *>() : nullptr;
    if (!stack)
        return nullptr;
    QObject *object = parent();
    while (object && !qobject_cast<QQuickItem *>(object))
        object = object->parent();
    for (auto *item = qobject_cast<QQuickItem *>(object); item; item = item->parentItem()) {
        if (item->parentItem() == stack)
            return item;
    }
    return nullptr;
}

void PageState::updateCovered()
{
    auto *page = pageItem();
    const auto *top = m_navigator ? m_navigator->property("top").value<QQuickItem *>() : nullptr;
    const bool covered = page && top && page != top;
    if (covered == m_covered)
        return;
    m_covered = covered;
    Q_EMIT coveredChanged();
}

void PageState::finish(const QVariant &result)
{
    if (!m_navigator)
        return;
    auto *page = pageItem();
    if (!page)
        return;
    QMetaObject::invokeMethod(m_navigator,
        "finish",
        Q_ARG(QVariant, QVariant::fromValue<QObject *>(page)),
        Q_ARG(QVariant, result));
}
