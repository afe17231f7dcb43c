#pragma once

#include "apierror.h"
#include "requestscope.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

/// One HTTP request to the server. `path` is relative to the client's base (it keeps the base's
/// own path prefix) unless it is an absolute URL; callers percent-encode identifiers.
struct HttpRequest {
    enum class ResponseType { Json, Plain, Bytes };

    QByteArray method = "GET";
    QString path;
    QList<QPair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    QByteArray contentType;
    ResponseType responseType = ResponseType::Json;
    RequestScope::Handle scope;
    /// Limits of this request alone (connect, send, receive); the connection's own when unset.
    struct TimeLimits {
        std::chrono::milliseconds connect;
        std::chrono::milliseconds send;
        std::chrono::milliseconds receive;
    };
    std::optional<TimeLimits> timeLimits;

    QByteArray header(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
    /// Sets a JSON body and its content type.
    void setJson(const QJsonValue &value);
};

/// An answer with a status from 200 to 499. `data` is the decoded JSON body (object, array or
/// scalar) for JSON answers, the text for other answers, undefined for an empty body; `raw` always
/// holds the bytes.
struct HttpResponse {
    int status = 0;
    QJsonValue data;
    QByteArray raw;
    QList<QPair<QByteArray, QByteArray>> headers;
    QUrl url;
    QByteArray method;
    QByteArray requestCookieHeader; // what the request carried, for the session recovery

    QByteArray header(const QByteArray &name) const;
    bool isSuccess() const { return status >= 200 && status < 300; }
};

using HttpResult = ApiResult<HttpResponse>;

/// Shared by every reader: a JSON body is decoded, anything else is kept as text.
QJsonValue decodeBody(const QByteArray &raw, const QByteArray &contentType, HttpRequest::ResponseType type);
