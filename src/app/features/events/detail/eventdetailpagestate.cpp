/*
 * Loads one event for the detail page, finds a picture for it that really opens, and runs the
 * user's actions on it. The first load starts once services and id are both there; each successful
 * save, mark or submission first patches the local event and then runs the load again. The actions
 * are coroutines guarded by busy flags. After each wait they check their scope or ticket before
 * they touch members, since the page may have closed or a newer load may have taken over. The AI
 * description goes its own way: it collects picture addresses, downloads the first usable one and
 * fills the text field.
 */
#include "eventdetailpagestate.h"

#include "apirequests.h"
#include "eventdetailrequests.h"
#include "eventdetailurls.h"
#include "frigateapiclient.h"
#include "localaiimagedescriptionservice.h"
#include "log.h"
#include "timelimit.h"

#include <QJsonDocument>

// The area of its own, so the explorer beside it may name the events area as it likes.
Q_LOGGING_CATEGORY(lcEventDetail, "app.events.detail")

using namespace EventDetailUrls;

namespace
{

// The loose matches accept servers that name the format without the image/ prefix, such as
// application/jpeg. Lower case comes first, so Image/JPEG passes too.
bool isProbeImageType(const QByteArray &contentType)
{
    const QByteArray type = contentType.toLower();
    return type.startsWith("image/") || type.contains("jpeg") || type.contains("jpg") || type.contains("png")
        || type.contains("webp");
}

} // namespace

EventDetailPageState::EventDetailPageState(QObject *parent)
    : PageState(parent)
{
    connect(this, &PageState::windowWidthChanged, this, &EventDetailPageState::geometryChanged);
}

EventDetailPageState::~EventDetailPageState() = default;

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
    if (m_started || !services() || m_eventId.isNull())
        return;
    // Set before the load runs, so a later call, for instance after another id is set, does not
    // start a second first load.
    m_started = true;
    runLoad();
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
    // Both must hold: a window that is wide enough but taller than it is wide still gets the other
    // layout.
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
    // Events without a thumbnail score show their top score instead.
    return EventRecord::pct(thumb ? thumb : m_event.topScore());
}

QString EventDetailPageState::lifeTimeText() const
{
    if (m_lifeTimes.isEmpty())
        return QStringLiteral("-");
    // The clamp keeps the read in range: with three times and an index of 5, the last one is
    // shown.
    return EventRecord::fmtDateTime(m_lifeTimes.at(std::clamp(m_lifeIndex, 0, lifeCount() - 1)));
}

// Builds each frame's address on first use and keeps it. The address carries the current time, so
// building it on every read would give the view a new address, and a new download, each time.
QString EventDetailPageState::lifeFrameUrl() const
{
    if (!hasLifecycle())
        return {};
    const int index = std::clamp(m_lifeIndex, 0, lifeCount() - 1);
    // A load clears the list, so the sizes differ at the next read and it is refilled with blanks,
    // one for each time.
    if (m_lifeUrls.size() != m_lifeTimes.size())
        m_lifeUrls = QList<QString>(m_lifeTimes.size());
    // An address that cannot be built yet stays blank and is tried again at the next read.
    if (m_lifeUrls.at(index).isEmpty()) {
        const auto c = apiClient();
        const auto p = recordingSnapshotPath(camera(), m_lifeTimes.at(index));
        if (c && p)
            m_lifeUrls[index] = bust(apiPath(c->baseUrl(), *p), nowMs());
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

// Empty when there is no client or the id gives no path. Callers test for empty before they send,
// so one check covers both cases.
QString EventDetailPageState::path(const QString &tail) const
{
    const auto c = apiClient();
    const auto p = eventPath(m_eventId, tail);
    if (!c || !p)
        return {};
    return apiPath(c->baseUrl(), *p);
}

QString EventDetailPageState::failureText(const char *requestKey, const char *otherKey, const ApiError &error) const
{
    // These two kinds are worded with the other text and the error's own words, without a status.
    if (error.kind == ApiError::Kind::ApiException || error.kind == ApiError::Kind::Unknown)
        return textFor(otherKey) + error.toString();
    // The parts are joined in order: a 422 with a JSON body reads as the request text, 422, the
    // joining text and the body as compact JSON. Without a status a dash stands in.
    const QString status = error.httpStatus > 0 ? QString::number(error.httpStatus) : QStringLiteral("-");
    QString detail;
    if (error.responseData.isString())
        detail = error.responseData.toString();
    else if (error.responseData.isObject() || error.responseData.isArray())
        detail = QString::fromUtf8(
            QJsonDocument::fromVariant(error.responseData.toVariant()).toJson(QJsonDocument::Compact));
    // A body with no text falls back to the error's message, then to its general wording, so the
    // user sees some reason.
    if (detail.isEmpty())
        detail = error.message.isEmpty() ? error.toString() : error.message;
    return textFor(requestKey) + status + textFor("event.failedAfterStatus") + detail;
}

QCoro::Task<> EventDetailPageState::runLoad()
{
    const auto scope = this->scope();
    // The scope tells whether the page still wants answers; the load ticket tells whether this is
    // still the newest load. A reload after a save can overlap another load, so both are needed.
    const auto load = beginLoad();
    // Everything taken from the previous event is cleared before the first wait, so old pictures
    // are not shown beside a new event. The typed description and sub label are left alone.
    m_body = Loading;
    setErrorText({});
    m_videoUrl.clear();
    m_thumbUrl.clear();
    m_snapshotUrl.clear();
    m_bestSnapshotUrl.clear();
    m_snapshotResolved = false;
    m_hasSnapshot = false;
    m_lifeIndex = 0;
    m_lifeUrls.clear();
    m_aiImageBytes.clear();
    Q_EMIT changed();

    // A load that has been overtaken says nothing, so its late failure cannot replace the newer
    // load's page.
    const auto fail = [this, load](const QString &error) {
        if (!load.current())
            return;
        setErrorText(error);
        m_body = Failed;
        Log::w(lcEventDetail, QStringLiteral("Event detail load failed: ") + error);
        Q_EMIT changed();
    };

    const auto client = this->apiClient();
    if (!client) {
        fail(noServerText());
        co_return;
    }
    const QString eventPath = path({});
    if (eventPath.isEmpty()) {
        fail(ApiRequests::invalidId({ m_eventId }).toString());
        co_return;
    }

    const auto direct = co_await EventDetailRequests::sendNoCache(client, EventDetailRequests::event(eventPath), scope);
    if (scope.cancelled())
        co_return;
    QJsonObject object;
    // Only a JSON object counts as an event here. An error, a list or a text answer goes on to the
    // second way of fetching.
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
    if (!load.current())
        co_return; // a newer load owns the screen

    m_event = EventRecord(object);
    // A text field is replaced only by a text that is not empty, so an event without a description
    // does not wipe what the user has typed.
    if (const QString d = m_event.description(); !d.isEmpty())
        setDescriptionText(d);
    if (const QString s = m_event.subLabel(); !s.isEmpty())
        setSubLabelText(s);
    m_lifeTimes = m_event.lifeFrameTimes();
    const QUrl base = client->baseUrl();
    if (const QString clip = client->eventClipUrl(m_eventId); !clip.isEmpty())
        m_videoUrl = apiUrl(base, clip);
    // The time stamp makes the address differ from the last load's, so a cached older picture is
    // not reused.
    if (const QString snapshot = client->eventSnapshotUrl(m_eventId); !snapshot.isEmpty())
        m_snapshotUrl = bust(apiUrl(base, snapshot), nowMs());
    if (const QString thumb = path(QStringLiteral("/thumbnail.jpg")); !thumb.isEmpty())
        m_thumbUrl = bust(thumb, nowMs());
    // Announced before the probe, which can take a while, so details and addresses are available
    // early. The body stays Loading until the probe has ended.
    Q_EMIT changed();

    const QString best = co_await pickBestSnapshotUrl(client, m_event);
    if (scope.cancelled() || !load.current())
        co_return;
    // An empty answer is no failure: the page becomes Ready and just has no snapshot.
    m_bestSnapshotUrl = best;
    m_snapshotResolved = true;
    m_hasSnapshot = !best.isEmpty();
    m_body = Ready;
    Q_EMIT changed();
}

// Tries the event's snapshot, then its thumbnail, then the recording at the first lifecycle time,
// and returns the first address that answers with a picture, or an empty text. The event is passed
// by value because members can change during the waits.
QCoro::Task<QString> EventDetailPageState::pickBestSnapshotUrl(std::shared_ptr<FrigateApiClient> client,
    EventRecord event)
{
    const auto scope = this->scope();
    const QUrl base = client->baseUrl();
    QStringList candidates;
    if (const QString snapshot = client->eventSnapshotUrl(m_eventId); !snapshot.isEmpty())
        candidates << bust(apiUrl(base, snapshot), nowMs());
    if (const QString thumb = path(QStringLiteral("/thumbnail.jpg")); !thumb.isEmpty())
        candidates << bust(thumb, nowMs());
    const QList<double> times = event.lifeFrameTimes();
    // The camera name is part of the recording's path, and a dash stands for no camera.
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
    // The answer has two layers: the outer one is empty when the time ran out, the inner one holds
    // the response or the request's error. Both are tested before the response is read.
    const auto answer = co_await TimeLimit::run(EventDetailRequests::fetchPicture(client, url, {}, scope),
        TimeLimit::stretched(std::chrono::milliseconds(kProbeLimitMs)));
    if (!answer || !*answer)
        co_return false;
    const HttpResponse &response = answer->value();
    // Statuses 200 to 399 pass here, so the content type decides: a login page sent with 200 as
    // text/html is refused.
    if (response.status < 200 || response.status > 399)
        co_return false;
    co_return isProbeImageType(response.header("Content-Type"));
}

QCoro::Task<> EventDetailPageState::runSaveDescription()
{
    // A second tap while a save is running does nothing.
    if (m_savingDescription)
        co_return;
    const auto scope = this->scope();
    const auto client = this->apiClient();
    const QString target = path(QStringLiteral("/description"));
    if (!client || target.isEmpty()) {
        Q_EMIT message(textFor("event.saveFailedOther") + QStringLiteral("no server"));
        co_return;
    }
    // Taken before the wait, so both attempts and the local copy use the same text even if the
    // user goes on typing.
    const QString value = m_descriptionText.trimmed();
    m_savingDescription = true;
    Q_EMIT changed();

    auto result =
        co_await EventDetailRequests::sendNoCache(client, EventDetailRequests::descriptionJson(target, value), scope);
    if (scope.cancelled())
        co_return;
    // These statuses suggest that the server did not accept the JSON form, so the same text is
    // sent once more as plain text. Another failure, such as a 500, is reported at once.
    if (!result
        && (result.error().httpStatus == 400 || result.error().httpStatus == 415 || result.error().httpStatus == 422)) {
        result = co_await EventDetailRequests::sendNoCache(client,
            EventDetailRequests::descriptionText(target, value),
            scope);
        if (scope.cancelled())
            co_return;
    }
    if (result) {
        QJsonObject object = m_event.object();
        object.insert(QStringLiteral("description"), value);
        // The description is written both at the top level and inside data, so a reader of either
        // place sees the new text until the reload brings the server's version.
        QJsonObject data = EventRecord::asMap(object.value(QStringLiteral("data")));
        data.insert(QStringLiteral("description"), value);
        object.insert(QStringLiteral("data"), data);
        m_event = EventRecord(object);
        Q_EMIT changed();
        Q_EMIT message(textFor("event.descriptionSaved"));
        // The busy flag stays set during the reload, so no other save starts before the page shows
        // the stored event.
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
    const auto scope = this->scope();
    const auto client = this->apiClient();
    const QString target = path(QStringLiteral("/sub_label"));
    if (!client || target.isEmpty()) {
        Q_EMIT message(textFor("event.saveFailedOther") + QStringLiteral("no server"));
        Q_EMIT subLabelSaveEnded();
        co_return;
    }
    const QString trimmed = m_subLabelText.trimmed();
    // A blank field is sent as null, which is also what the local copy then holds; three spaces
    // are trimmed to nothing and count as blank.
    const QJsonValue value = trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
    m_savingSubLabel = true;
    Q_EMIT changed();

    // Starts as a failure, so a list without any form would end in an error message and not in a
    // false success.
    HttpResult result = ApiError::apiException(QStringLiteral("not sent"));
    // The forms are tried in order until one is accepted: a 400 for the first and a 200 for the
    // second ends as a success. An ApiException stops the tries at once, and the last result is
    // the one reported.
    for (HttpRequest &request : EventDetailRequests::subLabelForms(target, value, trimmed)) {
        result = co_await EventDetailRequests::sendNoCache(client, std::move(request), scope);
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
        Q_EMIT message(textFor("event.subLabelSaved"));
        co_await runLoad();
        if (scope.cancelled())
            co_return;
    } else {
        Q_EMIT message(failureText("event.saveFailedRequest", "event.saveFailedOther", result.error()));
    }
    m_savingSubLabel = false;
    Q_EMIT changed();
    // Sent after success and failure alike, and also when there was no server, so a listener must
    // not read it as a successful save.
    Q_EMIT subLabelSaveEnded();
}

QCoro::Task<> EventDetailPageState::runMarkFalsePositive()
{
    // Marking and submitting exclude each other: either one running blocks both, so two actions
    // never change the same event at once.
    if (m_markingFalsePositive || m_submittingPlus)
        co_return;
    const auto scope = this->scope();
    const auto client = this->apiClient();
    const QString target = path(QStringLiteral("/false_positive"));
    if (!client || target.isEmpty()) {
        Q_EMIT message(textFor("event.markFailedOther") + QStringLiteral("no server"));
        co_return;
    }
    m_markingFalsePositive = true;
    Q_EMIT changed();
    const auto result =
        co_await EventDetailRequests::sendNoCache(client, EventDetailRequests::falsePositive(target), scope);
    if (scope.cancelled())
        co_return;
    if (result) {
        QJsonObject object = m_event.object();
        // Patched locally first, so the page shows the mark while the reload is still under way.
        object.insert(QStringLiteral("false_positive"), true);
        m_event = EventRecord(object);
        Q_EMIT changed();
        Q_EMIT message(textFor("event.markedFalsePositive"));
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
    const auto scope = this->scope();
    // A copy from before the wait: the check and the later patch both work on the event that was
    // submitted, even if a load replaces the member meanwhile.
    const EventRecord taken = m_event;
    if (taken.alreadySubmittedToPlus()) {
        Q_EMIT message(textFor("event.alreadySubmittedBefore") + taken.plusId() + textFor("event.idAfter"));
        co_return;
    }
    const auto client = this->apiClient();
    const QString target = path(QStringLiteral("/plus"));
    if (!client || target.isEmpty()) {
        Q_EMIT message(textFor("event.submitFailedOther") + QStringLiteral("no server"));
        co_return;
    }
    m_submittingPlus = true;
    Q_EMIT changed();
    const auto result =
        co_await EventDetailRequests::sendNoCache(client, EventDetailRequests::submitToPlus(target), scope);
    if (scope.cancelled())
        co_return;
    if (result) {
        QString newId;
        if (result->data.isObject()) {
            const QJsonObject body = result->data.toObject();
            // The first spelling wins unless it is absent or null: a null plus_id beside a plusId
            // of " ab " gives ab. An id that is not a string counts as none.
            const QJsonValue id =
                body.contains(QStringLiteral("plus_id")) && !body.value(QStringLiteral("plus_id")).isNull()
                ? body.value(QStringLiteral("plus_id"))
                : body.value(QStringLiteral("plusId"));
            newId = id.isString() ? id.toString().trimmed() : QString();
        }
        QJsonObject object = taken.object();
        // Without a new id an existing one is kept, and a missing or null one becomes the word
        // submitted, so the local event still shows that it was sent.
        const QJsonValue current = object.value(QStringLiteral("plus_id"));
        if (!newId.isEmpty())
            object.insert(QStringLiteral("plus_id"), newId);
        else if (current.isUndefined() || current.isNull())
            object.insert(QStringLiteral("plus_id"), QStringLiteral("submitted"));
        m_event = EventRecord(object);
        Q_EMIT changed();
        Q_EMIT message(newId.isEmpty() ? textFor("event.submittedPlain")
                                       : textFor("event.submittedBefore") + newId + textFor("event.idAfter"));
        co_await runLoad();
        if (scope.cancelled())
            co_return;
    } else {
        Q_EMIT message(failureText("event.submitFailedRequest", "event.submitFailedOther", result.error()));
    }
    m_submittingPlus = false;
    Q_EMIT changed();
}

void EventDetailPageState::refreshAiAvailability()
{
    // Services are tested first, since the lookup needs them; without them the feature counts as
    // unavailable.
    const bool available = services() && LocalAiImageDescriptionService::of(services())->hasEnabledVisionModel();
    if (available == m_aiAvailable)
        return;
    m_aiAvailable = available;
    Q_EMIT changed();
}

void EventDetailPageState::cacheImageBytes(const QByteArray &bytes)
{
    // Empty bytes are ignored, so a failed grab does not discard a good picture kept earlier. The
    // next load clears it.
    if (!bytes.isEmpty())
        m_aiImageBytes = bytes;
}

// Recognises JPEG, PNG and WebP by their opening bytes. Each length test comes before the bytes it
// protects: a ten-byte RIFF start is refused, because the WEBP mark ends at byte twelve.
bool EventDetailPageState::looksLikeImageBytes(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return false;
    if (static_cast<uchar>(bytes[0]) == 0xFF && static_cast<uchar>(bytes[1]) == 0xD8)
        return true;
    if (bytes.size() >= 8 && static_cast<uchar>(bytes[0]) == 0x89 && bytes.mid(1, 3) == "PNG")
        return true;
    return bytes.size() >= 12 && bytes.left(4) == "RIFF" && bytes.mid(8, 4) == "WEBP";
}

// Lists addresses from best to last resort, without blanks or repeats; the download later takes
// the first that works, so the order sets the preference.
QStringList EventDetailPageState::aiImageCandidates() const
{
    const auto client = apiClient();
    if (!client)
        return {};
    const QUrl base = client->baseUrl();
    // The probed picture leads. Any of these can be empty before a load has finished, and the loop
    // below drops those.
    QStringList raw { m_bestSnapshotUrl, m_snapshotUrl, m_thumbUrl };
    // The event's own pictures by path, for an event whose detail did not load.
    for (const char *tail : { "/snapshot.jpg", "/thumbnail.jpg" }) {
        if (const auto p = eventPath(m_eventId, QString::fromLatin1(tail)))
            raw << apiPath(base, *p);
    }
    // Recordings need a camera and a time, which are known only from a loaded event.
    if (m_body == Ready && camera() != QLatin1String("-") && !m_lifeTimes.isEmpty()) {
        // The middle frame comes before the first: of five times, index 2 and then index 0. With a
        // single time both picks are the same frame.
        for (const double time : { m_lifeTimes.at(m_lifeTimes.size() / 2), m_lifeTimes.first() }) {
            if (const auto p = recordingSnapshotPath(camera(), time))
                raw << apiPath(base, *p);
        }
    }
    QStringList out;
    for (const QString &entry : std::as_const(raw)) {
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Repeats are looked for in the finished address, so two entries that become equal only
        // after trimming and stamping count once.
        const QString url = bust(trimmed, nowMs());
        if (!out.contains(url))
            out << url;
    }
    return out;
}

QCoro::Task<QByteArray> EventDetailPageState::downloadFirstAvailableAiImage(QStringList candidates)
{
    // Bytes kept earlier spare the network, but only if they start like a known picture format.
    if (looksLikeImageBytes(m_aiImageBytes))
        co_return m_aiImageBytes;
    const auto scope = this->scope();
    const auto client = apiClient();
    if (!client)
        co_return QByteArray();
    // One after another: the first usable answer ends the search.
    for (const QString &candidate : std::as_const(candidates)) {
        const QString url = bust(candidate, nowMs());
        // The limit holds for each address, not for the whole search: seven slow candidates can
        // take about seventy seconds.
        const auto answer = co_await TimeLimit::run(
            EventDetailRequests::fetchPicture(client,
                url,
                QByteArrayLiteral("image/avif,image/webp,image/apng,image/svg+xml,image/*,*/*;q=0.8"),
                scope),
            std::chrono::seconds(10));
        if (scope.cancelled())
            co_return QByteArray();
        if (!answer || !*answer) {
            const QString why = !answer ? QStringLiteral("timed out") : answer->error().toString();
            Log::d(lcEventDetail,
                QStringLiteral("Local AI image candidate failed: ") + candidate + QStringLiteral(" -> ") + why);
            continue;
        }
        const HttpResponse &response = answer->value();
        // A bad status or an empty body moves on to the next candidate instead of ending the
        // search.
        if (response.status < 200 || response.status > 399 || response.raw.isEmpty())
            continue;
        const QByteArray type = response.header("Content-Type").toLower();
        // Either sign is enough: a picture sent as application/octet-stream passes by its bytes,
        // and a format without a signature test, such as AVIF, passes by its content type.
        if (looksLikeImageBytes(response.raw) || type.startsWith("image/") || type.contains("jpeg")
            || type.contains("jpg") || type.contains("png") || type.contains("webp"))
            co_return response.raw;
    }
    co_return QByteArray();
}

QCoro::Task<> EventDetailPageState::runGenerateDescription()
{
    // Generation and saving both work on the description text, so it does not start during a save.
    if (m_generatingDescription || m_savingDescription || !services())
        co_return;
    // Taken before the first wait and tested after each one, before any member is used.
    const auto life = lifeTicket();
    const QStringList candidates = aiImageCandidates();
    m_generatingDescription = true;
    Q_EMIT changed();
    const QByteArray bytes = co_await downloadFirstAvailableAiImage(candidates);
    if (!life.current())
        co_return; // the screen has closed
    // One text serves both failures, a missing picture and a failed model; the model's own error
    // goes to the log.
    const QString failed = textFor("localai.eventFailed") + textFor("localai.eventImageFailed");
    if (bytes.isEmpty()) {
        showMessage(failed);
    } else {
        // Read after the download, so a load that finished meanwhile counts. If the event is not
        // loaded, the model gets the picture with an empty camera and label.
        const bool loaded = m_body == Ready;
        const QString cameraName = loaded ? camera() : QString();
        const QString labelName = loaded ? label() : QString();
        const QString language =
            services()->localizations() ? services()->localizations()->resolvedLocale() : QString();
        auto *service = LocalAiImageDescriptionService::of(services());
        const auto text = co_await service->describeImageBytes(cameraName, labelName, bytes, language);
        if (!life.current())
            co_return;
        if (text) {
            // This only fills the text field; nothing reaches the server until the description is
            // saved.
            setDescriptionText(*text);
            showMessage(textFor("localai.eventGenerated"));
        } else {
            Log::d(lcEventDetail, QStringLiteral("Local AI generation failed: ") + text.error().toString());
            showMessage(failed);
        }
    }
    // Success and both failures meet here, so the button is released in each case.
    m_generatingDescription = false;
    Q_EMIT changed();
}
