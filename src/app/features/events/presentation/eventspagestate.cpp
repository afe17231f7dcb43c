/*
 * Turns user actions, a repeating timer and server answers into the state an events page binds to.
 * Filter changes, manual reloads, ticks and finished deletions go through run() into load(), which
 * fills the tile model and then publishes the loading flags and error text together. Network work
 * runs in coroutines on the UI thread, so each one checks a ticket after an await before touching
 * members again. pageReady() must run first: it attaches the services, starts the timer and sends
 * the first load. The camera sheet edits its own copy of the selection, and m_searching keeps a
 * second face search from beginning.
 */
#include "eventspagestate.h"

#include "apibodyreaders.h"
#include "apirequests.h"
#include "camerastate.h"
#include "explorerequests.h"
#include "frigateapiclient.h"
#include "log.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>

namespace
{
// Shared by all pages in the process. It is read in the constructor and again in
// scheduleRefresh(), so a running timer keeps its period until it is next started.
int g_refreshMs = EventsPageState::kRefreshMs;

// Keeps a message to one line: "a\nb" gives "a", and text without a line break comes back whole.
QString firstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0);
}

/// What a refused request shows: the answer's body as text, else its status.
QString answerText(const HttpResponse &response)
{
    const QString body = QString::fromUtf8(response.raw).trimmed();
    return body.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status) : body;
}

// For a delete or a face search. A body that came with a bad response wins over the error's own
// message, because it holds the server's reason; objects and arrays are shown as compact JSON.
QString failureText(const ApiError &error)
{
    if (error.kind == ApiError::Kind::BadResponse && !error.responseData.isUndefined()
        && !error.responseData.isNull()) {
        const QJsonValue &body = error.responseData;
        if (body.isString())
            return body.toString();
        return QString::fromUtf8(body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                                                 : QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact));
    }
    return error.message.isEmpty() ? QStringLiteral("Request failed") : error.toString();
}

/// What a failed list load shows: the status and the server's own message when it sent one as
/// JSON; never the bytes of a page or of garbage.
QString loadFailureText(int status, const QJsonValue &body)
{
    QString message;
    if (body.isObject()) {
        // The order is the priority, and a blank or non-string value falls through to the next
        // key. Status 401 with {"message": " ", "detail": "Expired"} gives "HTTP 401: Expired";
        // with no usable key it is just "HTTP 401".
        for (const char *key : { "message", "detail", "error" }) {
            const QJsonValue value = body.toObject().value(QLatin1String(key));
            if (value.isString() && !value.toString().trimmed().isEmpty()) {
                message = value.toString().trimmed();
                break;
            }
        }
    }
    const QString head = QStringLiteral("HTTP %1").arg(status);
    return message.isEmpty() ? head : head + QStringLiteral(": ") + message;
}

QString loadFailureText(const ApiError &error)
{
    // Without a status there was no usable HTTP answer to quote, so the error's own text is used
    // instead.
    if (error.kind == ApiError::Kind::BadResponse && error.httpStatus > 0)
        return loadFailureText(error.httpStatus, error.responseData);
    return error.message.isEmpty() ? QStringLiteral("Request failed") : error.toString();
}

// Lets a name field of an unexpected type still show as something. Numbers use six significant
// digits, so 7 gives "7" but 1234567 gives "1.23457e+06"; null and undefined give an empty string.
QString jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

// Skips missing and null members only. An empty string counts as present: {"name": "", "face":
// "A"} yields "", while {"name": null, "face": "A"} yields "A". With no match the result is a null
// value.
QJsonValue firstPresent(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return {};
}

} // namespace

void EventsPageState::setRefreshIntervalForTests(int ms)
{
    g_refreshMs = ms;
}

EventsPageState::EventsPageState(QObject *parent)
    : PageState(parent)
    , m_events(new EventTilesModel(this))
{
    // Makes body() report Loading rather than Empty between construction and the first load. The
    // timer gets its period here but is started only by pageReady().
    setLoading(true);
    m_timer.setInterval(g_refreshMs);
    connect(&m_timer, &QTimer::timeout, this, &EventsPageState::tick);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &EventsPageState::onApplicationState);
    // The columns, aspect and spacing are computed from the window's width on each read, so a
    // width change has to announce them as well.
    connect(this, &PageState::windowWidthChanged, this, &EventsPageState::geometryChanged);
    connect(this, &PageState::textsChanged, this, &EventsPageState::followTexts);
}

EventsPageState::~EventsPageState() = default;

void EventsPageState::pageReady()
{
    // Runs again safely with the same services. When they differ, the old connections and the
    // camera subscription are dropped before the new ones are made, so no signal from the former
    // services reaches this page.
    if (m_attached != services()) {
        if (m_cameras)
            disconnect(m_cameras, nullptr, this, nullptr);
        if (m_attached)
            disconnect(m_attached, &AppServices::apiClientChanged, this, nullptr);
        m_camerasHold.release();
        m_cameras = nullptr;
        m_attached = services();
        if (m_attached) {
            m_cameras = CameraState::of(m_attached)->camerasProvider();
            // The subscription is held as long as the page uses this provider;
            // buildCameraOptions() reads the provider's current value without asking for it.
            m_camerasHold = m_cameras->listen();
            if (const auto c = apiClient())
                m_events->setBaseUrl(c->baseUrl().toString());
            // Cover addresses are built from the base URL, so a replaced client must pass its own
            // to the model. While there is no client the last URL stays.
            connect(m_attached, &AppServices::apiClientChanged, this, [this] {
                if (const auto c = apiClient())
                    m_events->setBaseUrl(c->baseUrl().toString());
            });
        }
    }
    // m_started limits the warm-up, the timer start and the first load to one time, however often
    // the page becomes ready.
    if (services() && !m_started) {
        m_started = true;
        if (apiClient())
            send(ExploreRequests::warmUp());
        scheduleRefresh();
        // Being forced as initial outweighs silent here: load() tests for an initial load first
        // and so shows the loading state.
        run(true, true);
    }
}

// Texts such as cameraButtonText and faceTitle are looked up when read and not stored, so bindings
// pick up new wording only if their notify signals fire again.
void EventsPageState::followTexts()
{
    m_events->setDash(textFor("dash"));
    Q_EMIT filtersChanged();
    Q_EMIT faceResultChanged();
    Q_EMIT deleteInfoChanged();
}

void EventsPageState::setWindowHeight(qreal height)
{
    // The starting height of 0 compares equal to nothing but 0, so the first real height always
    // gets through.
    if (qFuzzyCompare(m_windowHeight, height))
        return;
    m_windowHeight = height;
    Q_EMIT geometryChanged();
}

// Only records the state. The timer keeps running and tick() asks paused(), so closing a popup
// does not itself reload; the next tick does.
void EventsPageState::setPopupOpen(bool open)
{
    if (m_popupOpen == open)
        return;
    m_popupOpen = open;
    Q_EMIT popupOpenChanged();
}

// Tested from widest to narrowest, with the first match winning. Orientation matters only from 768
// up to 1280: 800 x 1280 gives 3 columns, 1024 x 768 gives 4, and 1366 x 768 gives 5 whatever the
// height.
EventsPageState::GridShape EventsPageState::gridShape(qreal width, qreal height)
{
    if (width >= 1600)
        return { 6, 0.78, 12 };
    if (width >= 1280)
        return { 5, 0.76, 12 };
    if (width >= 768)
        return width <= height ? GridShape { 3, 0.94, 12 } : GridShape { 4, 0.88, 12 };
    return { 2, 0.84, 10 };
}

// Loading is reported only until a load has succeeded, so later reloads leave the tiles in place.
// A first load that fails ends as Empty, with the reason in the error text.
EventsPageState::Body EventsPageState::body() const
{
    if (!m_loadedOnce && loading())
        return Loading;
    return m_events->count() == 0 ? Empty : Ready;
}

QString EventsPageState::cameraButtonText() const
{
    if (m_filters.cameras.isEmpty())
        return textFor("explore.allCameras");
    if (m_filters.cameras.size() == 1)
        return *m_filters.cameras.cbegin();
    // Three cameras give "3" followed by the translated suffix, which has to bring its own space.
    return QString::number(m_filters.cameras.size()) + textFor("explore.camerasSuffix");
}

QStringList EventsPageState::selectedCameras() const
{
    // A set has no stable order; sorting keeps the list the same from one read to the next.
    QStringList out(m_filters.cameras.cbegin(), m_filters.cameras.cend());
    std::sort(out.begin(), out.end());
    return out;
}

QDateTime EventsPageState::pickerTo() const
{
    // Adds 365 days to the current time, then moves to the middle of that day: 10 March 2025 at
    // 15:00 becomes 10 March 2026 at 12:00.
    return (services() ? services()->now() : QDateTime::currentDateTime())
        .addSecs(31536000)
        .date()
        .startOfDay()
        .addSecs(qint64 { 12 } * 3600);
}

QDateTime EventsPageState::pickerStart() const
{
    // Opens on the filtered day, or on today when no day is set.
    return m_filters.day.value_or((services() ? services()->now() : QDateTime::currentDateTime()).date())
        .startOfDay()
        .addSecs(qint64 { 12 } * 3600);
}

// The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on without
// its task object.
void EventsPageState::run(bool forceInitial, bool silent)
{
    load(forceInitial, silent);
}

// Publishes the flags in one step. loadStateChanged comes last because body() reads loading(), and
// a binding woken earlier would see the old value.
void EventsPageState::setLoadState(bool loading, bool refreshing, const QString &error)
{
    m_refreshing = refreshing;
    setErrorText(error);
    setLoading(loading);
    Q_EMIT loadStateChanged();
}

QCoro::Task<> EventsPageState::load(bool forceInitial, bool silent)
{
    const LoadTicket ticket = beginLoad();
    // Until one load has succeeded, each load counts as initial, even a silent one. After a failed
    // first load the next tick therefore shows Loading again.
    const bool initial = forceInitial || !m_loadedOnce;
    if (initial)
        setLoadState(true, false, {});
    else if (!silent)
        setLoadState(loading(), true, {});
    const auto c = apiClient();
    QString failure;
    QList<ExploreEvents::Shown> shown;
    if (!c) {
        failure = noServerText();
    } else {
        // Copied because m_filters can change during the await; the answer must be matched against
        // the filters it was requested with.
        const ExploreEvents::Filters filters = m_filters;
        Q_EMIT requestSent();
        const HttpResult answer = co_await send(ExploreRequests::events(filters));
        // A superseded load leaves without resetting the flags, since the later load sets them
        // when it ends.
        if (!ticket.current())
            co_return;
        if (!answer)
            failure = loadFailureText(answer.error());
        else if (answer->status == 401 || answer->status == 403)
            failure = loadFailureText(answer->status, answer->data);
        else if (answer->isSuccess() && !answer->data.isArray())
            // A portal's page or a broken body is not a day without events.
            failure = ApiBodyReaders::unreadableAnswer(QStringLiteral("Events"), answer->status).toString();
        else
            shown = ExploreEvents::shownEvents(filters, answer->data);
    }
    // On failure the model is left alone: tiles from the last good load stay visible beside the
    // error.
    if (!failure.isEmpty()) {
        Log::d(lcNetwork, QStringLiteral("Events refresh error: ") + failure);
        setLoadState(false, false, firstLine(failure));
        co_return;
    }
    // The model and m_loadedOnce are updated before the signal in setLoadState(), because body()
    // is computed from both.
    m_events->setEvents(std::move(shown));
    m_loadedOnce = true;
    setLoadState(false, false, {});
}

void EventsPageState::tick()
{
    if (!paused())
        run(false, true);
}

void EventsPageState::scheduleRefresh()
{
    m_timer.setInterval(g_refreshMs);
    m_timer.start();
}

// m_paused remembers that this handler stopped the timer. A desktop window going from inactive to
// active therefore causes no extra reload, while a return from hidden loads at once and then waits
// a full period.
void EventsPageState::onApplicationState(Qt::ApplicationState state)
{
    // A desktop window going inactive is no pause; hidden or suspended is.
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        m_paused = true;
        m_timer.stop();
    } else if (state == Qt::ApplicationActive && m_paused) {
        m_paused = false;
        run(false, true);
        scheduleRefresh();
    }
}

void EventsPageState::setQuickLabel(const QString &label)
{
    // Works as a toggle: choosing the label that is already set removes the filter.
    m_filters.label = m_filters.label == label ? QString() : label;
    Q_EMIT filtersChanged();
    refresh();
}

void EventsPageState::pickDate(QDate day)
{
    // pickDay() can pass an impossible date such as 30 February; it is ignored and the current
    // filter stays, with no reload.
    if (!day.isValid())
        return;
    m_filters.day = day;
    Q_EMIT filtersChanged();
    refresh();
}

void EventsPageState::clearDate()
{
    m_filters.day.reset();
    Q_EMIT filtersChanged();
    refresh();
}

void EventsPageState::setCameras(const QStringList &cameras)
{
    m_filters.cameras = QSet<QString>(cameras.cbegin(), cameras.cend());
    Q_EMIT filtersChanged();
    refresh();
}

// The provider's list is preferred as it also names cameras without events. Before it has data,
// the names come from the tiles now loaded.
QStringList EventsPageState::buildCameraOptions() const
{
    if (m_cameras && m_cameras->status() == Provider::Status::Data) {
        QStringList names;
        for (const CameraDeviceEntity &camera : m_cameras->value().value_or(QList<CameraDeviceEntity> {}))
            names << camera.name;
        return ExploreEvents::cleanNames(names);
    }
    QStringList names;
    for (const QJsonObject &event : m_events->events())
        names << ExploreEvents::camera(event);
    return ExploreEvents::cleanNames(names);
}

void EventsPageState::openCameraSheet()
{
    gatherCameraOptions();
}

QCoro::Task<> EventsPageState::gatherCameraOptions()
{
    QStringList options = buildCameraOptions();
    QStringList resolved;
    if (m_cameras && m_cameras->status() == Provider::Status::Data) {
        resolved = options;
    } else {
        // The cameras already selected are added so that a filter matching no events can still be
        // seen and switched off in the sheet.
        QStringList names = selectedCameras();
        for (const QJsonObject &event : m_events->events())
            names << ExploreEvents::camera(event);
        resolved = ExploreEvents::cleanNames(names);
        // The server's configuration is requested only as a last resort. If that fails too, the
        // sheet still opens, with no cameras listed.
        if (resolved.isEmpty()) {
            if (apiClient()) {
                const LoadTicket life = lifeTicket();
                const auto config = co_await call(&FrigateApiClient::getConfig);
                if (!life.current())
                    co_return;
                if (config)
                    resolved = ExploreEvents::enabledCameras(*config);
            }
        }
    }
    // Options and choice are both set before the signals, so the sheet opens on a complete state.
    // The choice is a copy; the real filter changes only through applyCameraSheet().
    m_sheetOptions = ExploreEvents::cleanNames(options + resolved);
    m_sheetChosen = selectedCameras();
    Q_EMIT sheetChanged();
    Q_EMIT cameraSheetReady();
}

void EventsPageState::setSheetAll(bool)
{
    // An empty choice stands for all cameras, so the argument makes no difference.
    m_sheetChosen.clear();
    Q_EMIT sheetChanged();
}

// With options a, b and c and a and b chosen, turning c on makes 3 of 3 and empties the list.
// Adding is guarded against duplicates, which would upset that count.
void EventsPageState::setSheetCamera(const QString &camera, bool on)
{
    if (on && !m_sheetChosen.contains(camera))
        m_sheetChosen.append(camera);
    else if (!on)
        m_sheetChosen.removeAll(camera);
    // Every camera chosen is the same as no camera filter.
    if (!m_sheetOptions.isEmpty() && m_sheetChosen.size() == m_sheetOptions.size())
        m_sheetChosen.clear();
    Q_EMIT sheetChanged();
}

void EventsPageState::applyCameraSheet()
{
    setCameras(m_sheetChosen);
}

bool EventsPageState::prepareDelete(const QString &id)
{
    if (id.trimmed().isEmpty() || m_deleting.contains(id))
        return false;
    // Keeps its own copy of the event, so the sheet's lines survive a reload that drops the tile
    // while the question is open.
    m_deleteEvent = m_events->find(id);
    if (!m_deleteEvent)
        return false;
    m_deleteId = id;
    Q_EMIT deleteInfoChanged();
    return true;
}

QString EventsPageState::deleteCamera() const
{
    const QString camera = m_deleteEvent ? ExploreEvents::camera(*m_deleteEvent) : QString();
    return camera.isEmpty() ? QStringLiteral("—") : camera;
}

QString EventsPageState::deleteTime() const
{
    return ExploreEvents::timeText(m_deleteEvent ? ExploreEvents::startTime(*m_deleteEvent) : std::nullopt,
        QStringLiteral("—"));
}

QString EventsPageState::deleteLabel() const
{
    return m_deleteEvent ? ExploreEvents::label(*m_deleteEvent) : QString();
}

QString EventsPageState::deleteSubLabel() const
{
    return m_deleteEvent ? ExploreEvents::subLabel(*m_deleteEvent) : QString();
}

void EventsPageState::deleteEvent(const QString &id)
{
    if (id.trimmed().isEmpty() || m_deleting.contains(id))
        return;
    removeEvent(id);
}

// The id is taken by value because the coroutine outlives the call, and a reference could dangle
// after the await.
QCoro::Task<> EventsPageState::removeEvent(QString id)
{
    // Marked before the first await, so a second deleteEvent() for the same id is turned away
    // while this one runs.
    m_deleting.insert(id);
    m_events->setDeleting(m_deleting);
    auto request = ExploreRequests::deleteEvent(id);
    QString failure;
    bool done = false;
    if (!request) {
        failure = ApiRequests::invalidId({ id }).toString();
    } else if (!apiClient()) {
        failure = noServerText();
    } else {
        const LoadTicket life = lifeTicket();
        const HttpResult answer = co_await send(std::move(*request));
        if (!life.current())
            co_return;
        if (!answer)
            failure = failureText(answer.error());
        else if (answer->isSuccess() || answer->status == 404)
            done = true;
        else
            failure = answerText(*answer);
    }
    if (done) {
        // The tile goes at once instead of waiting for the server. The reload that follows also
        // supersedes any load begun before the deletion, whose answer could bring the tile back.
        m_events->removeId(id);
        showMessage(textFor("explore.deleted"));
        run(false, true);
    } else {
        showMessage(textFor("explore.deleteFailed") + firstLine(failure));
    }
    m_deleting.remove(id);
    m_events->setDeleting(m_deleting);
    // Removing the last tile turns body() to Empty, and the silent reload has not announced
    // anything yet.
    Q_EMIT loadStateChanged();
}

void EventsPageState::setSearching(bool on)
{
    if (m_searching == on)
        return;
    m_searching = on;
    Q_EMIT searchingChanged();
}

QString EventsPageState::faceTitle() const
{
    return m_faceName.isEmpty() ? textFor("explore.faceNone") : textFor("explore.faceResult") + m_faceName;
}

QString EventsPageState::faceScoreText() const
{
    if (!m_faceScore)
        return {};
    // The score is treated as a fraction: 0.873 is shown as 87.3%.
    return textFor("explore.faceConfidence") + QString::number(*m_faceScore * 100.0, 'f', 1) + QLatin1Char('%');
}

bool EventsPageState::beginSearch()
{
    if (m_searching)
        return false;
    setSearching(true);
    return true;
}

void EventsPageState::searchByImage(const QUrl &file)
{
    // Set here too, so the flag is right even when beginSearch() was not called first.
    setSearching(true);
    // A URL that is not a local file is passed on as text, since QFile can open some of these
    // itself, such as Android content URLs.
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (path.isEmpty()) {
        setSearching(false);
        return;
    }
    recognise(path);
}

void EventsPageState::searchCancelled()
{
    setSearching(false);
}

QCoro::Task<> EventsPageState::recognise(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(textFor("explore.faceFailed") + firstLine(file.errorString()));
        setSearching(false);
        co_return;
    }
    // Read whole into memory, because the same bytes may be sent twice.
    const QByteArray bytes = file.readAll();
    file.close();
    QString fileName = QFileInfo(path).fileName();
    if (fileName.isEmpty())
        fileName = QStringLiteral("upload.jpg");
    if (!apiClient()) {
        showMessage(textFor("explore.faceFailed") + QStringLiteral("Request failed"));
        setSearching(false);
        co_return;
    }
    const LoadTicket life = lifeTicket();
    HttpResult answer = co_await send(ExploreRequests::recogniseFace(bytes, fileName, "file"));
    if (!life.current())
        co_return;
    // A 422 means the server did not accept the form's fields, so the picture is sent once more
    // under the field name "image". A second 422 is reported as a failure.
    if (answer && answer->status == 422) {
        answer = co_await send(ExploreRequests::recogniseFace(bytes, fileName, "image"));
        if (!life.current())
            co_return;
    }
    QString failure;
    if (!answer)
        failure = failureText(answer.error());
    else if (!answer->isSuccess())
        failure = answerText(*answer);
    if (!failure.isEmpty()) {
        showMessage(textFor("explore.faceFailed") + firstLine(failure));
        setSearching(false);
        co_return;
    }
    // Cleared only after a successful answer, so a failed search leaves the previous result alone,
    // and a new answer without a name or score does not inherit old ones.
    m_faceName.clear();
    m_faceScore.reset();
    if (answer->data.isObject()) {
        const QJsonObject body = answer->data.toObject();
        m_faceName = jsonText(firstPresent(body, { "name", "face", "match", "person" }));
        const QJsonValue score = firstPresent(body, { "score", "confidence", "probability" });
        if (score.isDouble()) {
            m_faceScore = score.toDouble();
        } else if (score.isString()) {
            // Some answers carry the score as text: " 0.91 " becomes 0.91, while "high" leaves no
            // score and an empty score line.
            bool ok = false;
            const double parsed = score.toString().trimmed().toDouble(&ok);
            if (ok)
                m_faceScore = parsed;
        }
    }
    m_facePreview = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // The values are announced before the sheet is asked to open. m_searching stays true until
    // faceSheetClosed(), so no new search can begin behind the result.
    Q_EMIT faceResultChanged();
    Q_EMIT faceResultReady();
}

void EventsPageState::faceSheetClosed(bool onlyPerson)
{
    setSearching(false);
    if (onlyPerson && !m_faceName.isEmpty()) {
        // Assigned directly, not through setQuickLabel(), whose toggle would remove the filter if
        // "person" were already set.
        m_filters.label = QStringLiteral("person");
        Q_EMIT filtersChanged();
        refresh();
    }
}
