#pragma once

#include "apierror.h"
#include "appservices.h"
#include "httprequest.h"
#include "requestscope.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickItem;

/// The base of every page state: the services (required), the texts in effect, the window's width
/// class, whether another page covers this one (from AppNavigator), the loading flag, the error
/// text and transient messages, and the page's requests, which end when the state goes. UI thread
/// only.
class PageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the page states.")
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED FINAL)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged FINAL)
    Q_PROPERTY(WidthClass widthClass READ widthClass NOTIFY windowWidthChanged FINAL)
    Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged FINAL)

public:
    enum WidthClass { Compact, Medium, Expanded };
    Q_ENUM(WidthClass)

    /// The newest load: an older one that ends later leaves no trace. Holds no pointer to the
    /// state, so a coroutine may ask it after any suspension, even when the state has gone.
    class LoadTicket
    {
    public:
        bool current() const { return m_counter && m_counter->alive && m_counter->newest == m_number; }

    private:
        friend class PageState;
        struct Counter {
            bool alive = true;
            quint64 newest = 0;
        };
        LoadTicket(std::shared_ptr<Counter> counter, quint64 number)
            : m_counter(std::move(counter))
            , m_number(number)
        {
        }
        std::shared_ptr<Counter> m_counter;
        quint64 m_number = 0;
    };

    explicit PageState(QObject *parent = nullptr);
    ~PageState() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    WidthClass widthClass() const { return widthClassOf(m_windowWidth); }
    static WidthClass widthClassOf(qreal width);
    bool covered() const { return m_covered; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }

    /// The key's text in the language in effect.
    Q_INVOKABLE QString textFor(const QString &key) const;
    QString textFor(const char *key) const { return textFor(QString::fromLatin1(key)); }

    /// Closes this state's page, handing `result` to the page that opened it for a result.
    Q_INVOKABLE void finish(const QVariant &result = {});

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void servicesChanged();
    /// The language in effect changed: texts read with tr() are stale.
    void textsChanged();
    void windowWidthChanged();
    void coveredChanged();
    void loadingChanged();
    void errorTextChanged();
    /// A transient message for the page's snack bar.
    void message(const QString &text);

protected:
    /// Once QML has set the state's properties (and again when the services change after that).
    virtual void pageReady() { }

    void setLoading(bool loading);
    void setErrorText(const QString &text);
    void showMessage(const QString &text) { Q_EMIT message(text); }

    /// Starts a load; only the newest ticket is current.
    LoadTicket beginLoad();
    /// Makes every running load stale (a page that clears its content).
    void dropLoads() { ++m_loads->newest; }
    /// A ticket that stays current as long as the state exists, for work that is not a load.
    LoadTicket lifeTicket() const { return { m_life, 0 }; }

    RequestScope::Handle scope() const { return m_scope.handle(); }
    /// Cancels every request of the page so far (a page that starts over).
    void cancelRequests() { m_scope.cancel(); }
    /// The application's client; null while no server is configured.
    std::shared_ptr<FrigateApiClient> apiClient() const;
    /// The text of the failure when no client exists.
    QString noServerText() const;

    /// Runs a typed operation of the client on this page's scope (the client's login rules apply).
    /// Fails at once when no server is configured.
    template<typename T, typename... Params, typename... Args>
    QCoro::Task<ApiResult<T>> call(QCoro::Task<ApiResult<T>> (FrigateApiClient::*operation)(Params...), Args... args)
    {
        const auto client = apiClient();
        if (!client)
            co_return noServerError();
        co_return co_await ((*client).*operation)(std::move(args)..., scope());
    }
    /// The same for an operation of a feature's data layer, which takes the client first and the
    /// scope last.
    template<typename T, typename... Params, typename... Args>
    QCoro::Task<ApiResult<T>> call(QCoro::Task<ApiResult<T>> (*operation)(std::shared_ptr<FrigateApiClient>, Params...),
        Args... args)
    {
        auto client = apiClient();
        if (!client)
            co_return noServerError();
        co_return co_await operation(std::move(client), std::move(args)..., scope());
    }
    /// Sends a request built by a feature's data layer through the client's login rules, on this
    /// page's scope.
    QCoro::Task<HttpResult> send(HttpRequest request);

private Q_SLOTS:
    void updateCovered();

private:
    void followTexts();
    ApiError noServerError() const;
    void attachNavigator();
    QQuickItem *pageItem() const;

    QPointer<AppServices> m_services;
    qreal m_windowWidth = 0;
    bool m_covered = false;
    bool m_loading = false;
    bool m_complete = false;
    QString m_errorText;
    QPointer<QObject> m_navigator;
    QMetaObject::Connection m_texts;
    std::shared_ptr<LoadTicket::Counter> m_loads = std::make_shared<LoadTicket::Counter>();
    std::shared_ptr<LoadTicket::Counter> m_life = std::make_shared<LoadTicket::Counter>();
    RequestScope m_scope;
};
