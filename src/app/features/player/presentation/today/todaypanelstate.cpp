/*
 * Loads today's items of one camera and one kind from the server and turns them into list rows. A
 * new camera, kind or set of services, or a timer tick, leads to refresh(), which takes a ticket
 * and starts the coroutine runRefresh(); load() makes the request, and apply() stores the JSON and
 * has the rows rebuilt. The raw answer in m_items is the shared state: rows are derived from it
 * again when the texts change, and openItem() searches it with the same keyOf() that named the
 * rows. Since keyOf() depends on m_kind, items and kind have to belong together.
 */
#include "todaypanelstate.h"

#include "camerasprovider.h"
#include "camerastate.h"
#include "frigateapiclient.h"
#include "log.h"
#include "mediapaths.h"
#include "pathsegment.h"
#include "todayapi.h"

#include <QCoroTask>
#include <QtMath>

#include <array>

using namespace TodayActivity;

void TodayItemsModel::setRows(QList<Row> rows)
{
    // Compared before updateKeyed() works on m_rows, as the old size is gone afterwards.
    const bool countChanges = rows.size() != m_rows.size();
    updateKeyed(m_rows, std::move(rows), [](const Row &row) {
        return row.key;
    });
    if (countChanges)
        Q_EMIT countChanged();
}

int TodayItemsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QVariant TodayItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case SummaryRole:
        return row.summary;
    case DetailRole:
        return row.detail;
    case CandidatesRole:
        return row.candidates;
    case KeyRole:
        return row.key;
    default:
        return {};
    }
}

QHash<int, QByteArray> TodayItemsModel::roleNames() const
{
    return { { SummaryRole, "summary" },
        { DetailRole, "detail" },
        { CandidatesRole, "candidates" },
        { KeyRole, "itemKey" } };
}

TodayPanelState::TodayPanelState(QObject *parent)
    : PageState(parent)
    , m_model(new TodayItemsModel(this))
{
    // The panel opens on the loading view.
    setLoading(true);
    m_timer.setInterval(kSilentIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A tick is silent: neither the loading view nor the refreshing flag shows until the
        // answer is in.
        refresh(false, true);
    });
    // Camera and services may arrive in either order. setCamera() without services only stores the
    // camera, and the first load then starts here.
    connect(this, &PageState::servicesChanged, this, [this] {
        updateTimer();
        if (services() && !m_camera.id.isEmpty())
            refresh(true);
    });
    // Row texts are looked up while the rows are built, so new texts need a rebuild but no
    // request.
    connect(this, &PageState::textsChanged, this, &TodayPanelState::rebuildRows);
    connect(this, &PageState::coveredChanged, this, &TodayPanelState::updateTimer);
}

TodayPanelState::~TodayPanelState() = default;

void TodayPanelState::setCamera(const CameraDeviceEntity &camera)
{
    // Only these two fields count as a change, so setting the same camera again does not throw the
    // list back to the loading view.
    if (m_camera.id == camera.id && m_camera.frigateCamera == camera.frigateCamera)
        return;
    m_camera = camera;
    Q_EMIT cameraChanged();
    updateTimer();
    if (services())
        refresh(true);
}

// Starting a running QTimer begins its interval anew, so after a camera change the next silent
// refresh is a full interval away.
void TodayPanelState::updateTimer()
{
    if (services() && !m_camera.id.isEmpty() && !covered())
        m_timer.start();
    else
        m_timer.stop();
}

QString TodayPanelState::kindTitle(int kind) const
{
    // Indexed by kind, so the order must follow the values of TodayActivity::Kind: 2 gives
    // "today.detections".
    static constexpr std::array keys { "today.events", "today.alerts", "today.detections", "today.motion" };
    return kind >= 0 && kind < int(keys.size()) ? textFor(keys[kind]) : QString();
}

void TodayPanelState::chooseKind(int kind)
{
    if (kind < Events || kind > Motion)
        return;
    if (m_kind != Kind(kind)) {
        m_kind = Kind(kind);
        Q_EMIT kindChanged();
    }
    refresh(true);
}

void TodayPanelState::refresh(bool initial, bool silent)
{
    if (!services() || m_camera.id.isEmpty())
        return;
    // runRefresh() applies an answer only while this ticket is current, so a slow answer to an
    // earlier refresh cannot replace the list of a newer one.
    const auto ticket = beginLoad();
    if (initial) {
        setLoading(true);
        m_refreshing = false;
        Q_EMIT stateChanged();
    } else if (!silent) {
        m_refreshing = true;
        Q_EMIT stateChanged();
    }
    runRefresh(ticket, initial);
}

// The ticket is a parameter and so lives in the coroutine frame; it is checked after the await
// before any member is touched.
QCoro::Task<> TodayPanelState::runRefresh(LoadTicket ticket, bool initial)
{
    const Load result = co_await load(m_camera, m_kind);
    if (ticket.current())
        apply(initial, result);
}

void TodayPanelState::apply(bool initial, const Load &result)
{
    setLoading(false);
    m_refreshing = false;
    setErrorText(result.error);
    // A failed refresh keeps the rows it would have replaced, unless they belong to another
    // kind or camera.
    if (result.error.isEmpty() || initial) {
        // failed() leaves the items empty, so a failed initial load clears the list.
        m_items = result.items;
        rebuildRows();
    }
    Q_EMIT stateChanged();
}

TodayPanelState::Load TodayPanelState::succeeded(QJsonArray items)
{
    Load load;
    load.items = std::move(items);
    return load;
}

// apply() reads an empty error as success, so a failure to be shown needs a text. load() passes
// none only when its life ticket has run out.
TodayPanelState::Load TodayPanelState::failed(QString error)
{
    Load load;
    load.error = std::move(error);
    return load;
}

// Camera and kind are taken by value: the frame needs its own copies across the awaits, while the
// members may change to another camera or kind.
QCoro::Task<TodayPanelState::Load> TodayPanelState::load(CameraDeviceEntity camera, Kind kind)
{
    // Nothing of the state is read after the first await: the panel may have gone by then.
    const auto life = lifeTicket();
    // One reading of the clock serves the request and the filter, so a load that runs past
    // midnight still keeps to the day it asked for.
    const QDateTime now = services()->now();
    const qint64 midnight = midnightSeconds(now);
    const QString failedPrefix = textFor("loadFailed") + QLatin1String(": ");
    const QString what = kind == Events ? QStringLiteral("loadTodayEvents")
        : kind == Motion                ? QStringLiteral("loadTodayMotion")
                                        : QStringLiteral("loadTodayReview");

    // Stays unset on failure, which sets a failed request apart from a day without items: that is
    // a success with an empty array.
    std::optional<QJsonArray> items;
    ApiError failure;
    if (kind == Events) {
        QStringList cameras;
        cameras.append(camera.frigateCamera);
        std::optional<QStringList> only = cameras;
        auto result = co_await call(&FrigateApiClient::searchEvents, QString::number(midnight), 200, only);
        // Filtered by the same midnight as the request, so an event that began yesterday is
        // dropped even if the answer holds it.
        if (result)
            items = todayEvents(*result, midnight);
        else
            failure = result.error();
    } else if (kind == Motion) {
        // The local calendar day, as for midnightSeconds(): in a UTC+2 zone, 22:30 UTC on 4 March
        // 2026 gives 2026-03-05.
        const QString day = ymd(now.toLocalTime().date());
        auto result = co_await call(&TodayApi::motion, camera.frigateCamera, day);
        if (result)
            items = motionItems(*result, camera.frigateCamera);
        else
            failure = result.error();
    } else {
        // Alerts and detections come from the same request and differ only in the severity asked
        // for.
        const QString severity = kind == Alerts ? QStringLiteral("alert") : QStringLiteral("detection");
        QList<QPair<QString, QString>> query = reviewQuery(camera.frigateCamera, severity, now);
        auto result = co_await call(&TodayApi::review, std::move(query));
        if (result)
            items = reviewItems(*result);
        else
            failure = result.error();
    }
    // Comes before the error is looked at, so a request cut off with the panel logs no warning.
    if (!life.current())
        co_return failed(QString());
    if (!items) {
        Log::w(lcCamera, what + QStringLiteral(" failed: ") + failure.toString());
        co_return failed(failedPrefix + failure.toString());
    }
    co_return succeeded(*items);
}

TodayActivity::ThumbContext TodayPanelState::thumbContext() const
{
    ThumbContext context;
    // Without a client both functions stay unset, and calling an unset std::function throws, so
    // users of the context must test them first.
    const auto client = apiClient();
    if (!client)
        return context;
    const FrigateServerConfig config = client->config();
    context.hostRoots = { config.preferredBase().trimmed(), config.playbackBaseUrl() };
    // Captures the client and not the panel, and reads the configuration anew at each call.
    context.eventSnapshotUrlFor = [client](const QString &id) {
        return client->config().rewriteForPlayback(client->eventSnapshotUrl(id));
    };
    context.recordingSnapshotUrlFor = [client](const QString &camera, double seconds) {
        // A name that cannot be encoded yields an empty address, which thumbCandidates() leaves
        // out as a blank.
        const auto name = PathSegment::encode(camera);
        if (!name)
            return QString();
        QString base = client->config().preferredBase().trimmed();
        // Drops every trailing slash, so that the path appended below starts with exactly one.
        while (base.endsWith(u'/'))
            base.chop(1);
        return client->config().rewriteForPlayback(base + QStringLiteral("/api/") + *name
            + QStringLiteral("/recordings/") + MediaPaths::secondsText(seconds) + QStringLiteral("/snapshot.jpg"));
    };
    return context;
}

void TodayPanelState::rebuildRows()
{
    const ThumbContext context = thumbContext();
    // The cast keeps the meaning because the panel's enum takes its values from
    // TodayActivity::Kind.
    const auto kind = TodayActivity::Kind(m_kind);
    QList<TodayItemsModel::Row> rows;
    rows.reserve(m_items.size());
    for (const auto &value : std::as_const(m_items)) {
        const QJsonObject item = value.toObject();
        TodayItemsModel::Row row;
        row.key = keyOf(item);
        const double start = startTimeOf(item);
        QStringList parts;
        // Fractional seconds become whole milliseconds: 1772668800.25 gives 1772668800250. A start
        // of 0 or less counts as unknown.
        parts << (start > 0 ? QDateTime::fromMSecsSinceEpoch(qRound64(start * 1000))
                                  .toLocalTime()
                                  .toString(QStringLiteral("HH:mm:ss"))
                            : textFor("today.unknownTime"));
        if (m_kind == Motion)
            parts << textOf(item, { "camera" });
        if (m_kind == Alerts || m_kind == Detections)
            parts << textOf(item, { "severity" });
        if (m_kind != Motion)
            parts << labelsOf(item).join(QStringLiteral(", "));
        else
            parts << QStringLiteral("motion");
        // Blank parts would leave doubled separators; a detection without labels shows just its
        // time and severity.
        parts.removeAll(QString());
        row.summary = parts.join(QStringLiteral(" · "));
        if (m_kind == Motion) {
            QStringList detail;
            // The type check keeps an absent value from showing as 0. A motion of 12.4 lasting 30
            // seconds reads "motion 12 · 30s".
            if (item.value(QLatin1String("motion")).isDouble())
                detail << QStringLiteral("motion %1").arg(qRound64(item.value(QLatin1String("motion")).toDouble()));
            if (item.value(QLatin1String("duration")).isDouble())
                detail << QStringLiteral("%1s").arg(qRound64(item.value(QLatin1String("duration")).toDouble()));
            row.detail = detail.isEmpty() ? textFor("today.noId") : detail.join(QStringLiteral(" · "));
        } else {
            // The camera and how long it lasted, never the server's id.
            QString camera = textOf(item, { "camera" }).trimmed();
            // The server's name for the panel's own camera, or none at all, gives way to the
            // camera's display name; another camera keeps the name in the item.
            if (camera.isEmpty() || camera == m_camera.frigateCamera)
                camera = m_camera.name;
            QStringList detail { camera };
            // An absent end reads as 0 and fails the comparison, so an event still running shows
            // no duration. From 100 to 112.6 gives "13s".
            if (const double end = numberOf(item, { "end_time", "endTime", "end" }); start > 0 && end > start)
                detail << QStringLiteral("%1s").arg(qRound64(end - start));
            detail.removeAll(QString());
            row.detail = detail.join(QStringLiteral(" · "));
        }
        row.candidates = thumbCandidates(item, kind, context);
        rows.append(row);
    }
    m_model->setRows(std::move(rows));
}

// The key must come out the same for the same item after each refresh, as the model matches rows
// by it and openItem() finds the item by it. Motion has no id here and uses camera and start, as
// in "motion_yard_1772668800.250"; other items without an id fall back to their start.
QString TodayPanelState::keyOf(const QJsonObject &item) const
{
    const QString start = QString::number(startTimeOf(item), 'f', 3);
    switch (m_kind) {
    case Motion:
        return QStringLiteral("motion_") + textOf(item, { "camera" }) + QLatin1Char('_') + start;
    case Events:
        if (const QString id = eventIdOf(item); !id.isEmpty())
            return QStringLiteral("id_") + id;
        break;
    case Alerts:
    case Detections:
        if (const QString id = textOf(item, { "id" }); !id.isEmpty())
            return QStringLiteral("id_") + id;
        break;
    }
    return QStringLiteral("at_") + start;
}

void TodayPanelState::openItem(const QString &key)
{
    QJsonObject item;
    for (const auto &value : std::as_const(m_items)) {
        if (value.isObject() && keyOf(value.toObject()) == key) {
            item = value.toObject();
            break;
        }
    }
    // A refresh may have removed the item since the row was drawn; the tap then does nothing.
    if (item.isEmpty())
        return;
    switch (m_kind) {
    case Motion: {
        QString sought = textOf(item, { "camera" });
        if (sought.isEmpty())
            sought = m_camera.frigateCamera;
        // The panel's own camera stays the target when the camera list has no value yet or holds
        // no match.
        CameraDeviceEntity target = m_camera;
        if (services()) {
            const auto cameras = CameraState::of(services())->camerasProvider()->value();
            for (const CameraDeviceEntity &c : cameras.value_or(QList<CameraDeviceEntity> {})) {
                // The item's camera text may be either name; the first camera that fits wins.
                if (c.frigateCamera == sought || c.name == sought) {
                    target = c;
                    break;
                }
            }
        }
        Q_EMIT openPlayback(target);
        break;
    }
    case Events: {
        const QString id = eventIdOf(item);
        // Reachable, since an item without an id still gets a row, keyed by its start.
        if (id.isEmpty())
            showMessage(textFor("today.eventIdEmpty"));
        else
            Q_EMIT openEvent(id);
        break;
    }
    case Alerts:
    case Detections: {
        const QString id = textOf(item, { "id" });
        if (id.isEmpty())
            showMessage(textFor("today.reviewIdEmpty"));
        else
            Q_EMIT openReview(id);
        break;
    }
    }
}
