#pragma once

#include "frigatecookiejar.h"
#include "httprequest.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

/// The client's HTTP connection: a base URL, three time limits (connect, send, receive), statuses
/// 200-499 handed back as answers, no redirects, the session cookies loaded from and stored into
/// the shared jar on every request, and the request hook that keeps Basic credentials off API calls.
/// Held by shared_ptr: a request keeps its connection alive until it ends. UI thread only.
class HttpConnection : public std::enable_shared_from_this<HttpConnection>
{
public:
    static constexpr std::chrono::milliseconds kConnectTimeout { 8000 };
    static constexpr std::chrono::milliseconds kSendTimeout { 8000 };
    static constexpr std::chrono::milliseconds kReceiveTimeout { 12000 };

    HttpConnection(QUrl baseUrl, std::shared_ptr<FrigateCookieJar> jar, bool acceptAnyCertificate);
    ~HttpConnection();
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    QCoro::Task<HttpResult> send(HttpRequest request);

    QUrl resolve(const QString &path, const QList<QPair<QString, QString>> &query = {}) const;
    const QUrl &baseUrl() const { return m_baseUrl; }
    const std::shared_ptr<FrigateCookieJar> &cookieJar() const { return m_jar; }
    QNetworkAccessManager *networkAccessManager() const { return m_nam.get(); }

    /// Tests shorten the limits; the application keeps the defaults.
    void
    setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds send, std::chrono::milliseconds receive);
    std::chrono::milliseconds connectTimeout() const { return m_connectTimeout; }
    std::chrono::milliseconds sendTimeout() const { return m_sendTimeout; }
    std::chrono::milliseconds receiveTimeout() const { return m_receiveTimeout; }

private:
    QUrl m_baseUrl;
    std::shared_ptr<FrigateCookieJar> m_jar;
    bool m_acceptAnyCertificate = false;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_sendTimeout;
    std::chrono::milliseconds m_receiveTimeout;
};
