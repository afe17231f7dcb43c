#pragma once

#include "frigateapiclient.h"
#include "httprequest.h"
#include "requestscope.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>

/// The event detail's requests. `path` is the event's own path the screen derived (the "/api"
/// rule applied); the edits go under the client's login rules, the pictures with the session the
/// client holds, once each: a refused candidate only means the next one is tried.
namespace EventDetailRequests
{
HttpRequest event(const QString &path);
HttpRequest descriptionJson(const QString &path, const QString &value);
/// The bare text, for servers that refuse the JSON form.
HttpRequest descriptionText(const QString &path, const QString &value);
/// The forms servers have taken over the years, newest first: the new key, the old key, the bare
/// text. `value` is null to clear it.
QList<HttpRequest> subLabelForms(const QString &path, const QJsonValue &value, const QString &text);
HttpRequest falsePositive(const QString &path);
HttpRequest submitToPlus(const QString &path);

/// Sends with "Cache-Control: no-cache" under the client's login rules; a status outside 2xx
/// fails, carrying its status and its body, as the messages quote them.
QCoro::Task<HttpResult>
sendNoCache(std::shared_ptr<FrigateApiClient> client, HttpRequest request, RequestScope::Handle scope);
/// A picture at `url` with the player's headers and no cache, sent once; `accept` replaces the
/// players' "Accept" when set.
QCoro::Task<HttpResult>
fetchPicture(std::shared_ptr<FrigateApiClient> client, QString url, QByteArray accept, RequestScope::Handle scope);
} // namespace EventDetailRequests
