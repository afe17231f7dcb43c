#include "eventspagestate.h"

#include "apirequests.h"
#include "camerastate.h"
#include "frigateapiclient.h"
#include "log.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace
{
int g_refreshMs = EventsPageState::kRefreshMs;
std::function<QDateTime()> g_clock;

QDateTime now()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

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

QJsonValue firstPresent(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return {};
}

HttpRequest facePost(const QByteArray &bytes, const QString &fileName, const QByteArray &field)
{
    const QByteArray boundary = "----explore" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray safeName = fileName.toUtf8();
    safeName.replace('"', "%22").replace('\r', "").replace('\n', "");
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + field + "\"; filename=\"" + safeName + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";
    HttpRequest request;
    request.method = ApiRequests::kPost;
    request.path = QStringLiteral("/api/faces/recognize");
    request.body = body;
    request.contentType = "multipart/form-data; boundary=" + boundary;
    return request;
}
} // namespace

void EventsPageState::setRefreshIntervalForTests(int ms)
{
    g_refreshMs = ms;
}

void EventsPageState::setClockForTests(std::function<QDateTime()> clock)
{
    g_clock = std::move(clock);
}

EventsPageState::EventsPageState(QObject *parent)
    : QObject(parent)
    , m_events(new EventTilesModel(this))
{
    m_timer.setInterval(g_refreshMs);
    connect(&m_timer, &QTimer::timeout, this, &EventsPageState::tick);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &EventsPageState::onApplicationState);
}

EventsPageState::~EventsPageState()
{
    m_scope.cancel();
}

std::shared_ptr<FrigateApiClient> EventsPageState::client() const
{
    return m_services ? m_services->apiClient() : nullptr;
}

void EventsPageState::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    if (m_cameras)
        disconnect(m_cameras, nullptr, this, nullptr);
    m_camerasHold.release();
    m_services = services;
    m_cameras = nullptr;
    if (m_services) {
        m_cameras = CameraState::of(m_services)->camerasProvider();
        m_camerasHold = m_cameras->listen();
        if (const auto c = client())
            m_events->setBaseUrl(c->connection()->baseUrl().toString());
        connect(m_services, &AppServices::apiClientChanged, this, [this] {
            if (const auto c = client())
                m_events->setBaseUrl(c->connection()->baseUrl().toString());
        });
    }
    Q_EMIT servicesChanged();
    if (m_services && !m_started) {
        m_started = true;
        if (const auto c = client()) {
            // Warms the session up; its answer does not matter.
            [](std::shared_ptr<HttpConnection> connection) -> QCoro::Task<> {
                HttpRequest request;
                request.path = QStringLiteral("/api/version");
                co_await connection->send(std::move(request));
            }(c->connection());
        }
        scheduleRefresh();
        run(true, true);
    }
}

void EventsPageState::setLocalizations(AppLocalizations *localizations)
{
    if (m_localizations == localizations)
        return;
    if (m_localizations)
        disconnect(m_localizations, nullptr, this, nullptr);
    m_localizations = localizations;
    const auto update = [this] {
        m_events->setDash(text("dash"));
        Q_EMIT textsChanged();
        Q_EMIT filtersChanged();
        Q_EMIT faceResultChanged();
        Q_EMIT deleteInfoChanged();
    };
    if (m_localizations)
        connect(m_localizations, &AppLocalizations::textsChanged, this, update);
    update();
}

void EventsPageState::setWindowWidth(qreal width)
{
    if (qFuzzyCompare(m_windowWidth, width))
        return;
    m_windowWidth = width;
    Q_EMIT geometryChanged();
}

void EventsPageState::setWindowHeight(qreal height)
{
    if (qFuzzyCompare(m_windowHeight, height))
        return;
    m_windowHeight = height;
    Q_EMIT geometryChanged();
}

void EventsPageState::setCovered(bool covered)
{
    if (m_covered == covered)
        return;
    m_covered = covered;
    Q_EMIT coveredChanged();
}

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

EventsPageState::Body EventsPageState::body() const
{
    if (!m_loadedOnce && m_loading)
        return Loading;
    return m_events->count() == 0 ? Empty : Ready;
}

QString EventsPageState::text(const char *key) const
{
    return AppLocalizations::text(m_localizations, QString::fromLatin1(key));
}

QString EventsPageState::cameraButtonText() const
{
    if (m_filters.cameras.isEmpty())
        return text("explore.allCameras");
    if (m_filters.cameras.size() == 1)
        return *m_filters.cameras.cbegin();
    return QString::number(m_filters.cameras.size()) + text("explore.camerasSuffix");
}

QStringList EventsPageState::selectedCameras() const
{
    QStringList out(m_filters.cameras.cbegin(), m_filters.cameras.cend());
    std::sort(out.begin(), out.end());
    return out;
}

QDateTime EventsPageState::pickerTo() const
{
    return now().addSecs(31536000).date().startOfDay().addSecs(12 * 3600);
}

QDateTime EventsPageState::pickerStart() const
{
    return m_filters.day.value_or(now().date()).startOfDay().addSecs(12 * 3600);
}

void EventsPageState::run(bool forceInitial, bool silent)
{
    load(forceInitial, silent);
}

QCoro::Task<> EventsPageState::load(bool forceInitial, bool silent)
{
    const int mine = ++m_generation;
    const bool initial = forceInitial || !m_loadedOnce;
    if (initial) {
        m_loading = true;
        m_refreshing = false;
        m_errorText.clear();
        Q_EMIT loadStateChanged();
    } else if (!silent) {
        m_refreshing = true;
        m_errorText.clear();
        Q_EMIT loadStateChanged();
    }
    const auto c = client();
    QString failure;
    QList<QJsonObject> shown;
    if (!c) {
        failure = QStringLiteral("No server configured");
    } else {
        const ExploreEvents::Filters filters = m_filters;
        const RequestScope::Handle scope = m_scope.handle();
        HttpRequest request;
        request.path = QStringLiteral("/api/events");
        request.query = ExploreEvents::query(filters);
        request.scope = scope;
        Q_EMIT requestSent();
        const HttpResult answer = co_await c->connection()->send(std::move(request));
        if (scope.cancelled() || m_generation != mine)
            co_return;
        if (!answer)
            failure = failureText(answer.error());
        else if (answer->status == 401 || answer->status == 403)
            failure = QStringLiteral("HTTP %1: %2").arg(answer->status).arg(answerText(*answer));
        else
            shown = ExploreEvents::shownEvents(filters, answer->data);
    }
    if (!failure.isEmpty()) {
        Log::d(lcNetwork, QStringLiteral("Events refresh error: ") + failure);
        m_loading = false;
        m_refreshing = false;
        m_errorText = firstLine(failure);
        Q_EMIT loadStateChanged();
        co_return;
    }
    m_events->setEvents(std::move(shown));
    m_loadedOnce = true;
    m_loading = false;
    m_refreshing = false;
    m_errorText.clear();
    Q_EMIT loadStateChanged();
}

void EventsPageState::tick()
{
    if (!m_covered)
        run(false, true);
}

void EventsPageState::scheduleRefresh()
{
    m_timer.setInterval(g_refreshMs);
    m_timer.start();
}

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
    m_filters.label = m_filters.label == label ? QString() : label;
    Q_EMIT filtersChanged();
    refresh();
}

void EventsPageState::pickDate(QDate day)
{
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
        QStringList names = selectedCameras();
        for (const QJsonObject &event : m_events->events())
            names << ExploreEvents::camera(event);
        resolved = ExploreEvents::cleanNames(names);
        if (resolved.isEmpty()) {
            if (const auto c = client()) {
                const RequestScope::Handle scope = m_scope.handle();
                const auto config = co_await c->getConfig(scope);
                if (scope.cancelled())
                    co_return;
                if (config)
                    resolved = ExploreEvents::enabledCameras(*config);
            }
        }
    }
    m_sheetOptions = ExploreEvents::cleanNames(options + resolved);
    m_sheetChosen = selectedCameras();
    Q_EMIT sheetChanged();
    Q_EMIT cameraSheetReady();
}

void EventsPageState::setSheetAll(bool)
{
    m_sheetChosen.clear();
    Q_EMIT sheetChanged();
}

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

QCoro::Task<> EventsPageState::removeEvent(QString id)
{
    m_deleting.insert(id);
    m_events->setDeleting(m_deleting);
    const auto c = client();
    const auto path = ApiRequests::path(QStringLiteral("/api/events/%1"), { id });
    QString failure;
    bool done = false;
    if (!c || !path) {
        failure = QStringLiteral("Request failed");
    } else {
        const RequestScope::Handle scope = m_scope.handle();
        HttpRequest request;
        request.method = QByteArrayLiteral("DELETE");
        request.path = *path;
        request.scope = scope;
        const HttpResult answer = co_await c->connection()->send(std::move(request));
        if (scope.cancelled())
            co_return;
        if (!answer)
            failure = failureText(answer.error());
        else if (answer->isSuccess() || answer->status == 404)
            done = true;
        else
            failure = answerText(*answer);
    }
    if (done) {
        m_events->removeId(id);
        Q_EMIT message(text("explore.deleted"));
        run(false, true);
    } else {
        Q_EMIT message(text("explore.deleteFailed") + firstLine(failure));
    }
    m_deleting.remove(id);
    m_events->setDeleting(m_deleting);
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
    return m_faceName.isEmpty() ? text("explore.faceNone") : text("explore.faceResult") + m_faceName;
}

QString EventsPageState::faceScoreText() const
{
    if (!m_faceScore)
        return {};
    return text("explore.faceConfidence") + QString::number(*m_faceScore * 100.0, 'f', 1) + QLatin1Char('%');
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
    setSearching(true);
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
        Q_EMIT message(text("explore.faceFailed") + firstLine(file.errorString()));
        setSearching(false);
        co_return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QString fileName = QFileInfo(path).fileName();
    if (fileName.isEmpty())
        fileName = QStringLiteral("upload.jpg");
    const auto c = client();
    if (!c) {
        Q_EMIT message(text("explore.faceFailed") + QStringLiteral("Request failed"));
        setSearching(false);
        co_return;
    }
    const RequestScope::Handle scope = m_scope.handle();
    HttpRequest first = facePost(bytes, fileName, "file");
    first.scope = scope;
    HttpResult answer = co_await c->connection()->send(std::move(first));
    if (scope.cancelled())
        co_return;
    if (answer && answer->status == 422) {
        HttpRequest second = facePost(bytes, fileName, "image");
        second.scope = scope;
        answer = co_await c->connection()->send(std::move(second));
        if (scope.cancelled())
            co_return;
    }
    QString failure;
    if (!answer)
        failure = failureText(answer.error());
    else if (!answer->isSuccess())
        failure = answerText(*answer);
    if (!failure.isEmpty()) {
        Q_EMIT message(text("explore.faceFailed") + firstLine(failure));
        setSearching(false);
        co_return;
    }
    m_faceName.clear();
    m_faceScore.reset();
    if (answer->data.isObject()) {
        const QJsonObject body = answer->data.toObject();
        m_faceName = jsonText(firstPresent(body, { "name", "face", "match", "person" }));
        const QJsonValue score = firstPresent(body, { "score", "confidence", "probability" });
        if (score.isDouble()) {
            m_faceScore = score.toDouble();
        } else if (score.isString()) {
            bool ok = false;
            const double parsed = score.toString().trimmed().toDouble(&ok);
            if (ok)
                m_faceScore = parsed;
        }
    }
    m_facePreview = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    Q_EMIT faceResultChanged();
    Q_EMIT faceResultReady();
}

void EventsPageState::faceSheetClosed(bool onlyPerson)
{
    setSearching(false);
    if (onlyPerson && !m_faceName.isEmpty()) {
        m_filters.label = QStringLiteral("person");
        Q_EMIT filtersChanged();
        refresh();
    }
}
