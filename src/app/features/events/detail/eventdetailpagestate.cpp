#include "eventdetailpagestate.h"

#include "apirequests.h"
#include "eventdetailurls.h"
#include "frigateapiclient.h"
#include "log.h"
#include "timelimit.h"

#include <QJsonDocument>

// The area of its own, so the explorer beside it may name the events area as it likes.
Q_LOGGING_CATEGORY(lcEventDetail, "app.events.detail")

using namespace EventDetailUrls;

namespace
{

const QByteArray kNoCache = QByteArrayLiteral("no-cache");

bool isProbeImageType(const QByteArray &contentType)
{
    const QByteArray type = contentType.toLower();
    return type.startsWith("image/") || type.contains("jpeg") || type.contains("jpg") || type.contains("png")
        || type.contains("webp");
}

} // namespace

EventDetailPageState::EventDetailPageState(QObject *parent)
    : QObject(parent)
{
}

EventDetailPageState::~EventDetailPageState() = default;

void EventDetailPageState::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    maybeStart();
}

void EventDetailPageState::setLocalizations(AppLocalizations *localizations)
{
    if (m_localizations == localizations)
        return;
    m_localizations = localizations;
    Q_EMIT localizationsChanged();
}

void EventDetailPageState::setEventId(const QString &id)
{
    if (m_eventId == id)
        return;
    m_eventId = id;
    Q_EMIT eventIdChanged();
    maybeStart();
}

void EventDetailPageState::maybeStart()
{
    // The first load starts once both the services and the id are known.
    if (m_started || !m_services || m_eventId.isNull())
        return;
    m_started = true;
    runLoad();
}

void EventDetailPageState::setWindowWidth(qreal width)
{
    if (qFuzzyCompare(m_windowWidth, width))
        return;
    m_windowWidth = width;
    Q_EMIT geometryChanged();
}

void EventDetailPageState::setWindowHeight(qreal height)
{
    if (qFuzzyCompare(m_windowHeight, height))
        return;
    m_windowHeight = height;
    Q_EMIT geometryChanged();
}

bool EventDetailPageState::isTabletLayout(qreal windowWidth, qreal windowHeight)
{
    return windowWidth >= kTabletMinWidth && windowWidth > windowHeight;
}

void EventDetailPageState::setDescriptionText(const QString &text)
{
    if (m_descriptionText == text)
        return;
    m_descriptionText = text;
    Q_EMIT descriptionTextChanged();
}

void EventDetailPageState::setSubLabelText(const QString &text)
{
    if (m_subLabelText == text)
        return;
    m_subLabelText = text;
    Q_EMIT subLabelTextChanged();
}

QString EventDetailPageState::thumbScoreText() const
{
    const auto thumb = m_event.thumbScore();
    return EventRecord::pct(thumb ? thumb : m_event.topScore());
}

QString EventDetailPageState::lifeTimeText() const
{
    if (m_lifeTimes.isEmpty())
        return QStringLiteral("-");
    return EventRecord::fmtDateTime(m_lifeTimes.at(std::clamp(m_lifeIndex, 0, lifeCount() - 1)));
}

QString EventDetailPageState::lifeFrameUrl() const
{
    if (!hasLifecycle())
        return {};
    const int index = std::clamp(m_lifeIndex, 0, lifeCount() - 1);
    if (m_lifeUrls.size() != m_lifeTimes.size())
        m_lifeUrls = QList<QString>(m_lifeTimes.size());
    if (m_lifeUrls.at(index).isEmpty()) {
        const auto c = client();
        const auto p = recordingSnapshotPath(camera(), m_lifeTimes.at(index));
        if (c && p)
            m_lifeUrls[index] = bust(apiPath(c->connection()->baseUrl(), *p), nowMs());
    }
    return m_lifeUrls.at(index);
}

void EventDetailPageState::prevFrame()
{
    if (!canPrev())
        return;
    --m_lifeIndex;
    Q_EMIT changed();
}

void EventDetailPageState::nextFrame()
{
    if (!canNext())
        return;
    ++m_lifeIndex;
    Q_EMIT changed();
}

std::shared_ptr<FrigateApiClient> EventDetailPageState::client() const
{
    return m_services ? m_services->apiClient() : nullptr;
}

QString EventDetailPageState::path(const QString &tail) const
{
    const auto c = client();
    const auto p = eventPath(m_eventId, tail);
    if (!c || !p)
        return {};
    return apiPath(c->connection()->baseUrl(), *p);
}

QString EventDetailPageState::text(const char *key) const
{
    return AppLocalizations::text(m_localizations, QString::fromLatin1(key));
}

QString EventDetailPageState::failureText(const char *requestKey, const char *otherKey, const ApiError &error) const
{
    if (error.kind == ApiError::Kind::ApiException || error.kind == ApiError::Kind::Unknown)
        return text(otherKey) + error.toString();
    const QString status = error.httpStatus > 0 ? QString::number(error.httpStatus) : QStringLiteral("-");
    QString detail;
    if (error.responseData.isString())
        detail = error.responseData.toString();
    else if (error.responseData.isObject() || error.responseData.isArray())
        detail = QString::fromUtf8(
            QJsonDocument::fromVariant(error.responseData.toVariant()).toJson(QJsonDocument::Compact));
    if (detail.isEmpty())
        detail = error.message.isEmpty() ? error.toString() : error.message;
    return text(requestKey) + status + text("event.failedAfterStatus") + detail;
}

QCoro::Task<HttpResult> EventDetailPageState::send(std::shared_ptr<FrigateApiClient> client, HttpRequest request)
{
    request.setHeader("Cache-Control", kNoCache);
    request.scope = m_scope.handle();
    const auto connection = client->connection();
    auto result = co_await connection->send(std::move(request));
    if (!result)
        co_return result.error();
    if (!result->isSuccess()) {
        // A refusal carries its status and its body, as the messages quote them.
        co_return ApiError::badResponse(QStringLiteral("HTTP %1").arg(result->status),
            result->status,
            QJsonValue(QString::fromUtf8(result->raw)));
    }
    co_return result;
}

QCoro::Task<> EventDetailPageState::runLoad()
{
    const auto scope = m_scope.handle();
    const quint64 generation = ++m_loadGeneration;
    m_body = Loading;
    m_errorText.clear();
    m_videoUrl.clear();
    m_thumbUrl.clear();
    m_snapshotUrl.clear();
    m_bestSnapshotUrl.clear();
    m_snapshotResolved = false;
    m_hasSnapshot = false;
    m_lifeIndex = 0;
    m_lifeUrls.clear();
    Q_EMIT changed();

    const auto fail = [this, generation](const QString &error) {
        if (generation != m_loadGeneration)
            return;
        m_errorText = error;
        m_body = Failed;
        Log::w(lcEventDetail, QStringLiteral("Event detail load failed: ") + error);
        Q_EMIT changed();
    };

    const auto client = this->client();
    if (!client) {
        fail(m_services ? m_services->frigateApiClientProvider()->errorText() : QStringLiteral("No server"));
        co_return;
    }
    const QString eventPath = path({});
    if (eventPath.isEmpty()) {
        fail(ApiRequests::invalidId({ m_eventId }).toString());
        co_return;
    }

    HttpRequest get;
    get.path = eventPath;
    const auto direct = co_await send(client, get);
    if (scope.cancelled())
        co_return;
    QJsonObject object;
    if (direct && direct->data.isObject()) {
        object = direct->data.toObject();
    } else {
        // The client's own operation logs in when the session has gone.
        const auto fetched = co_await client->getEvent(m_eventId, scope);
        if (scope.cancelled())
            co_return;
        if (!fetched) {
            fail(fetched.error().toString());
            co_return;
        }
        object = *fetched;
        if (object.isEmpty()) {
            // A proxy's page, a list or an empty body is no event; a page of dashes would hide that.
            fail(QStringLiteral("Event failed: the server's answer is not an event"));
            co_return;
        }
    }
    if (generation != m_loadGeneration)
        co_return; // a newer load owns the screen

    m_event = EventRecord(object);
    if (const QString d = m_event.description(); !d.isEmpty())
        setDescriptionText(d);
    if (const QString s = m_event.subLabel(); !s.isEmpty())
        setSubLabelText(s);
    m_lifeTimes = m_event.lifeFrameTimes();
    const QUrl base = client->connection()->baseUrl();
    if (const QString clip = client->eventClipUrl(m_eventId); !clip.isEmpty())
        m_videoUrl = apiUrl(base, clip);
    if (const QString snapshot = client->eventSnapshotUrl(m_eventId); !snapshot.isEmpty())
        m_snapshotUrl = bust(apiUrl(base, snapshot), nowMs());
    if (const QString thumb = path(QStringLiteral("/thumbnail.jpg")); !thumb.isEmpty())
        m_thumbUrl = bust(thumb, nowMs());
    Q_EMIT changed();

    const QString best = co_await pickBestSnapshotUrl(client, m_event);
    if (scope.cancelled() || generation != m_loadGeneration)
        co_return;
    m_bestSnapshotUrl = best;
    m_snapshotResolved = true;
    m_hasSnapshot = !best.isEmpty();
    m_body = Ready;
    Q_EMIT changed();
}

QCoro::Task<QString> EventDetailPageState::pickBestSnapshotUrl(std::shared_ptr<FrigateApiClient> client,
    EventRecord event)
{
    const auto scope = m_scope.handle();
    const QUrl base = client->connection()->baseUrl();
    QStringList candidates;
    if (const QString snapshot = client->eventSnapshotUrl(m_eventId); !snapshot.isEmpty())
        candidates << bust(apiUrl(base, snapshot), nowMs());
    if (const QString thumb = path(QStringLiteral("/thumbnail.jpg")); !thumb.isEmpty())
        candidates << bust(thumb, nowMs());
    const QList<double> times = event.lifeFrameTimes();
    if (!times.isEmpty() && event.camera() != QLatin1String("-")) {
        if (const auto p = recordingSnapshotPath(event.camera(), times.first()))
            candidates << bust(apiPath(base, *p), nowMs());
    }
    // One after another: the later candidates are fetched only when the earlier ones fail.
    for (const QString &candidate : std::as_const(candidates)) {
        const bool image = co_await isImageUrlAvailable(client, candidate, scope);
        if (scope.cancelled())
            co_return QString();
        if (image)
            co_return candidate;
    }
    co_return QString();
}

QCoro::Task<bool> EventDetailPageState::isImageUrlAvailable(std::shared_ptr<FrigateApiClient> client,
    QString url,
    RequestScope::Handle scope)
{
    if (url.isEmpty() || !client)
        co_return false;
    HttpRequest request;
    request.path = url;
    request.responseType = HttpRequest::ResponseType::Bytes;
    request.scope = scope;
    const auto headers = client->getAuthHeadersFor(client->connection()->resolve(url).toString());
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setHeader(it.key().toLatin1(), it.value().toUtf8());
    request.setHeader("Cache-Control", kNoCache);
    const auto connection = client->connection();
    const auto answer =
        co_await TimeLimit::run(connection->send(std::move(request)), std::chrono::milliseconds(kProbeLimitMs));
    if (!answer || !*answer)
        co_return false;
    const HttpResponse &response = answer->value();
    if (response.status < 200 || response.status > 399)
        co_return false;
    co_return isProbeImageType(response.header("Content-Type"));
}

QCoro::Task<> EventDetailPageState::runSaveDescription()
{
    if (m_savingDescription)
        co_return;
    const auto scope = m_scope.handle();
    const auto client = this->client();
    const QString target = path(QStringLiteral("/description"));
    if (!client || target.isEmpty()) {
        Q_EMIT message(text("event.saveFailedOther") + QStringLiteral("no server"));
        co_return;
    }
    const QString value = m_descriptionText.trimmed();
    m_savingDescription = true;
    Q_EMIT changed();

    HttpRequest json;
    json.method = "POST";
    json.path = target;
    json.setJson(QJsonObject { { QStringLiteral("description"), value } });
    auto result = co_await send(client, json);
    if (scope.cancelled())
        co_return;
    if (!result
        && (result.error().httpStatus == 400 || result.error().httpStatus == 415 || result.error().httpStatus == 422)) {
        HttpRequest plain;
        plain.method = "POST";
        plain.path = target;
        plain.body = value.toUtf8();
        plain.contentType = "text/plain; charset=utf-8";
        result = co_await send(client, plain);
        if (scope.cancelled())
            co_return;
    }
    if (result) {
        QJsonObject object = m_event.object();
        object.insert(QStringLiteral("description"), value);
        QJsonObject data = EventRecord::asMap(object.value(QStringLiteral("data")));
        data.insert(QStringLiteral("description"), value);
        object.insert(QStringLiteral("data"), data);
        m_event = EventRecord(object);
        Q_EMIT changed();
        Q_EMIT message(text("event.descriptionSaved"));
        co_await runLoad();
        if (scope.cancelled())
            co_return;
    } else {
        Q_EMIT message(failureText("event.saveFailedRequest", "event.saveFailedOther", result.error()));
    }
    m_savingDescription = false;
    Q_EMIT changed();
}

QCoro::Task<> EventDetailPageState::runSaveSubLabel()
{
    if (m_savingSubLabel)
        co_return;
    const auto scope = m_scope.handle();
    const auto client = this->client();
    const QString target = path(QStringLiteral("/sub_label"));
    if (!client || target.isEmpty()) {
        Q_EMIT message(text("event.saveFailedOther") + QStringLiteral("no server"));
        Q_EMIT subLabelSaveEnded();
        co_return;
    }
    const QString trimmed = m_subLabelText.trimmed();
    const QJsonValue value = trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
    m_savingSubLabel = true;
    Q_EMIT changed();

    // Servers have taken the new key, the old key or a bare text over the years.
    HttpResult result = ApiError::apiException(QStringLiteral("not sent"));
    for (int form = 0; form < 3; ++form) {
        HttpRequest request;
        request.method = "POST";
        request.path = target;
        if (form == 0)
            request.setJson(QJsonObject { { QStringLiteral("subLabel"), value } });
        else if (form == 1)
            request.setJson(QJsonObject { { QStringLiteral("sub_label"), value } });
        else {
            request.body = trimmed.toUtf8();
            request.contentType = "text/plain; charset=utf-8";
        }
        result = co_await send(client, request);
        if (scope.cancelled())
            co_return;
        if (result || result.error().kind == ApiError::Kind::ApiException)
            break;
    }
    if (result) {
        QJsonObject object = m_event.object();
        object.insert(QStringLiteral("sub_label"), value);
        m_event = EventRecord(object);
        Q_EMIT changed();
        Q_EMIT message(text("event.subLabelSaved"));
        co_await runLoad();
        if (scope.cancelled())
            co_return;
    } else {
        Q_EMIT message(failureText("event.saveFailedRequest", "event.saveFailedOther", result.error()));
    }
    m_savingSubLabel = false;
    Q_EMIT changed();
    Q_EMIT subLabelSaveEnded();
}

QCoro::Task<> EventDetailPageState::runMarkFalsePositive()
{
    if (m_markingFalsePositive || m_submittingPlus)
        co_return;
    const auto scope = m_scope.handle();
    const auto client = this->client();
    const QString target = path(QStringLiteral("/false_positive"));
    if (!client || target.isEmpty()) {
        Q_EMIT message(text("event.markFailedOther") + QStringLiteral("no server"));
        co_return;
    }
    m_markingFalsePositive = true;
    Q_EMIT changed();
    HttpRequest request;
    request.method = "PUT";
    request.path = target;
    request.setJson(QJsonObject { { QStringLiteral("false_positive"), true } });
    const auto result = co_await send(client, request);
    if (scope.cancelled())
        co_return;
    if (result) {
        QJsonObject object = m_event.object();
        object.insert(QStringLiteral("false_positive"), true);
        m_event = EventRecord(object);
        Q_EMIT changed();
        Q_EMIT message(text("event.markedFalsePositive"));
        co_await runLoad();
        if (scope.cancelled())
            co_return;
    } else {
        Q_EMIT message(failureText("event.markFailedRequest", "event.markFailedOther", result.error()));
    }
    m_markingFalsePositive = false;
    Q_EMIT changed();
}

QCoro::Task<> EventDetailPageState::runSubmitToPlus()
{
    if (m_markingFalsePositive || m_submittingPlus)
        co_return;
    const auto scope = m_scope.handle();
    const EventRecord taken = m_event;
    if (taken.alreadySubmittedToPlus()) {
        Q_EMIT message(text("event.alreadySubmittedBefore") + taken.plusId() + text("event.idAfter"));
        co_return;
    }
    const auto client = this->client();
    const QString target = path(QStringLiteral("/plus"));
    if (!client || target.isEmpty()) {
        Q_EMIT message(text("event.submitFailedOther") + QStringLiteral("no server"));
        co_return;
    }
    m_submittingPlus = true;
    Q_EMIT changed();
    HttpRequest request;
    request.method = "POST";
    request.path = target;
    request.setJson(QJsonObject { { QStringLiteral("include_annotation"), 1 } });
    const auto result = co_await send(client, request);
    if (scope.cancelled())
        co_return;
    if (result) {
        QString newId;
        if (result->data.isObject()) {
            const QJsonObject body = result->data.toObject();
            const QJsonValue id =
                body.contains(QStringLiteral("plus_id")) && !body.value(QStringLiteral("plus_id")).isNull()
                ? body.value(QStringLiteral("plus_id"))
                : body.value(QStringLiteral("plusId"));
            newId = id.isString() ? id.toString().trimmed() : QString();
        }
        QJsonObject object = taken.object();
        const QJsonValue current = object.value(QStringLiteral("plus_id"));
        if (!newId.isEmpty())
            object.insert(QStringLiteral("plus_id"), newId);
        else if (current.isUndefined() || current.isNull())
            object.insert(QStringLiteral("plus_id"), QStringLiteral("submitted"));
        m_event = EventRecord(object);
        Q_EMIT changed();
        Q_EMIT message(newId.isEmpty() ? text("event.submittedPlain")
                                       : text("event.submittedBefore") + newId + text("event.idAfter"));
        co_await runLoad();
        if (scope.cancelled())
            co_return;
    } else {
        Q_EMIT message(failureText("event.submitFailedRequest", "event.submitFailedOther", result.error()));
    }
    m_submittingPlus = false;
    Q_EMIT changed();
}
