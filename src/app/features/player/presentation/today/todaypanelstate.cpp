#include "todaypanelstate.h"

#include "camerasprovider.h"
#include "camerastate.h"
#include "frigateapiclient.h"
#include "hostroot.h"
#include "httpconnection.h"
#include "log.h"
#include "mediapaths.h"

#include <QCoroTask>
#include <QtMath>

using namespace TodayActivity;

void TodayItemsModel::setRows(QList<Row> rows)
{
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int TodayItemsModel::rowCount(const QModelIndex &parent) const
{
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
    default:
        return {};
    }
}

QHash<int, QByteArray> TodayItemsModel::roleNames() const
{
    return { { SummaryRole, "summary" }, { DetailRole, "detail" }, { CandidatesRole, "candidates" } };
}

TodayPanelState::TodayPanelState(QObject *parent)
    : QObject(parent)
    , m_model(new TodayItemsModel(this))
    , m_clock([] {
        return QDateTime::currentDateTime();
    })
{
    m_timer.setInterval(kSilentIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        refresh(false, true);
    });
}

TodayPanelState::~TodayPanelState() = default;

void TodayPanelState::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    updateTimer();
    if (m_services && !m_camera.id.isEmpty())
        refresh(true);
}

void TodayPanelState::setLocalizations(AppLocalizations *localizations)
{
    if (m_localizations == localizations)
        return;
    if (m_localizations)
        disconnect(m_localizations, nullptr, this, nullptr);
    m_localizations = localizations;
    if (m_localizations)
        connect(m_localizations, &AppLocalizations::textsChanged, this, &TodayPanelState::rebuildRows);
    Q_EMIT localizationsChanged();
    rebuildRows();
}

void TodayPanelState::setCamera(const CameraDeviceEntity &camera)
{
    if (m_camera.id == camera.id && m_camera.frigateCamera == camera.frigateCamera)
        return;
    m_camera = camera;
    Q_EMIT cameraChanged();
    updateTimer();
    if (m_services)
        refresh(true);
}

void TodayPanelState::setCovered(bool covered)
{
    if (m_covered == covered)
        return;
    m_covered = covered;
    Q_EMIT coveredChanged();
    updateTimer();
}

void TodayPanelState::updateTimer()
{
    if (m_services && !m_camera.id.isEmpty() && !m_covered)
        m_timer.start();
    else
        m_timer.stop();
}

QString TodayPanelState::text(const QString &key) const
{
    return AppLocalizations::text(m_localizations, key);
}

QString TodayPanelState::kindTitle(int kind) const
{
    static const char *const keys[] = { "today.events", "today.alerts", "today.detections", "today.motion" };
    return kind >= 0 && kind < 4 ? text(QLatin1String(keys[kind])) : QString();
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
    if (!m_services || m_camera.id.isEmpty())
        return;
    const int seq = ++m_seq;
    if (initial) {
        m_loading = true;
        m_refreshing = false;
        Q_EMIT stateChanged();
    } else if (!silent) {
        m_refreshing = true;
        Q_EMIT stateChanged();
    }
    QPointer<TodayPanelState> self(this);
    load(m_camera, m_kind).then([self, seq, initial](const Load &result) {
        if (self)
            self->apply(seq, initial, result);
    });
}

void TodayPanelState::apply(int seq, bool initial, const Load &result)
{
    if (seq != m_seq)
        return;
    m_loading = false;
    m_refreshing = false;
    m_errorText = result.error;
    // A failed refresh keeps the rows it would have replaced, unless they belong to another
    // kind or camera.
    if (result.error.isEmpty() || initial) {
        m_items = result.items;
        rebuildRows();
    }
    Q_EMIT stateChanged();
}

namespace
{
// Outside the coroutine: GCC miscompiles brace lists of string literals in coroutine frames.
HttpRequest requestFor(TodayPanelState::Kind kind, const QString &camera, const QDateTime &now)
{
    HttpRequest request;
    if (kind == TodayPanelState::Motion) {
        request.path = QStringLiteral("/api/%1/histories").arg(QString::fromUtf8(QUrl::toPercentEncoding(camera)));
        request.query = { { QStringLiteral("date"), ymd(now.toLocalTime().date()) },
            { QStringLiteral("require_motion"), QStringLiteral("true") } };
    } else {
        request.path = QStringLiteral("/api/review");
        request.query = reviewQuery(camera,
            kind == TodayPanelState::Alerts ? QStringLiteral("alert") : QStringLiteral("detection"),
            now);
    }
    return request;
}
} // namespace

TodayPanelState::Load TodayPanelState::succeeded(QJsonArray items)
{
    Load load;
    load.items = std::move(items);
    return load;
}

TodayPanelState::Load TodayPanelState::failed(QString error)
{
    Load load;
    load.error = std::move(error);
    return load;
}

QCoro::Task<TodayPanelState::Load> TodayPanelState::load(CameraDeviceEntity camera, Kind kind)
{
    const auto client = m_services ? m_services->apiClient() : nullptr;
    if (!client)
        co_return failed(text(QString::fromLatin1("loadFailed")));
    const auto scope = m_scope.handle();
    const QDateTime now = m_clock();
    const qint64 midnight = midnightSeconds(now);
    const QString failedPrefix = text(QString::fromLatin1("loadFailed")) + QLatin1String(": ");

    if (kind == Events) {
        QStringList cameras;
        cameras.append(camera.frigateCamera);
        auto result = co_await client->searchEvents(QString::number(midnight), 200, cameras, scope);
        if (scope.cancelled())
            co_return failed(QString());
        if (!result) {
            Log::w(lcCamera, QString::fromLatin1("loadTodayEvents failed: ") + result.error().toString());
            co_return failed(failedPrefix + result.error().toString());
        }
        co_return succeeded(todayEvents(*result, midnight));
    }

    HttpRequest request = requestFor(kind, camera.frigateCamera, now);
    request.scope = scope;
    const QString what =
        kind == Motion ? QString::fromLatin1("loadTodayMotion") : QString::fromLatin1("loadTodayReview");
    auto result = co_await client->connection()->send(std::move(request));
    if (scope.cancelled())
        co_return failed(QString());
    if (!result) {
        Log::w(lcCamera, what + QString::fromLatin1(" failed: ") + result.error().toString());
        co_return failed(failedPrefix + result.error().toString());
    }
    // A refusal or a server-side failure is an error, never an empty day.
    if (!result->isSuccess()) {
        Log::w(lcCamera, what + QString::fromLatin1(" failed: status ") + QString::number(result->status));
        co_return failed(failedPrefix + QString::number(result->status));
    }
    co_return succeeded(kind == Motion ? motionItems(result->data, camera.frigateCamera) : reviewItems(result->data));
}

TodayActivity::ThumbContext TodayPanelState::thumbContext() const
{
    ThumbContext context;
    const auto client = m_services ? m_services->apiClient() : nullptr;
    if (!client)
        return context;
    const FrigateServerConfig config = client->config();
    context.hostRoots = { config.preferredBase().trimmed(), config.playbackBaseUrl() };
    context.eventSnapshotUrlFor = [client](const QString &id) {
        return client->config().rewriteForPlayback(client->eventSnapshotUrl(id));
    };
    context.recordingSnapshotUrlFor = [client](const QString &camera, double seconds) {
        QString base = client->config().preferredBase().trimmed();
        while (base.endsWith(u'/'))
            base.chop(1);
        return client->config().rewriteForPlayback(base + QStringLiteral("/api/") + camera
            + QStringLiteral("/recordings/") + MediaPaths::secondsText(seconds) + QStringLiteral("/snapshot.jpg"));
    };
    return context;
}

void TodayPanelState::rebuildRows()
{
    const ThumbContext context = thumbContext();
    const auto kind = TodayActivity::Kind(m_kind);
    QList<TodayItemsModel::Row> rows;
    rows.reserve(m_items.size());
    for (const QJsonValue &value : std::as_const(m_items)) {
        const QJsonObject item = value.toObject();
        TodayItemsModel::Row row;
        const double start = startTimeOf(item);
        QStringList parts;
        parts << (start > 0 ? QDateTime::fromMSecsSinceEpoch(qRound64(start * 1000))
                                  .toLocalTime()
                                  .toString(QStringLiteral("HH:mm:ss"))
                            : text(QStringLiteral("today.unknownTime")));
        if (m_kind == Motion)
            parts << textOf(item, { "camera" });
        if (m_kind == Alerts || m_kind == Detections)
            parts << textOf(item, { "severity" });
        if (m_kind != Motion)
            parts << textOf(item, { "label" }) << textOf(item, { "sub_label", "subLabel" });
        else
            parts << QStringLiteral("motion");
        parts.removeAll(QString());
        row.summary = parts.join(QStringLiteral(" · "));
        if (m_kind == Motion) {
            QStringList detail;
            if (item.value(QLatin1String("motion")).isDouble())
                detail << QStringLiteral("motion %1").arg(qRound64(item.value(QLatin1String("motion")).toDouble()));
            if (item.value(QLatin1String("duration")).isDouble())
                detail << QStringLiteral("%1s").arg(qRound64(item.value(QLatin1String("duration")).toDouble()));
            row.detail = detail.isEmpty() ? text(QStringLiteral("today.noId")) : detail.join(QStringLiteral(" · "));
        } else {
            const QString id = eventIdOf(item);
            row.detail = id.isEmpty() ? text(QStringLiteral("today.noId")) : id;
        }
        row.candidates = thumbCandidates(item, kind, context);
        rows.append(row);
    }
    m_model->setRows(std::move(rows));
}

void TodayPanelState::openRow(int row)
{
    if (row < 0 || row >= m_items.size() || !m_items.at(row).isObject())
        return;
    const QJsonObject item = m_items.at(row).toObject();
    switch (m_kind) {
    case Motion: {
        QString sought = textOf(item, { "camera" });
        if (sought.isEmpty())
            sought = m_camera.frigateCamera;
        CameraDeviceEntity target = m_camera;
        if (m_services) {
            const auto cameras = CameraState::of(m_services)->camerasProvider()->value();
            for (const CameraDeviceEntity &c : cameras.value_or(QList<CameraDeviceEntity> {})) {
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
        if (id.isEmpty())
            Q_EMIT message(text(QStringLiteral("today.eventIdEmpty")));
        else
            Q_EMIT openEvent(id);
        break;
    }
    case Alerts:
    case Detections: {
        const QString id = textOf(item, { "id" });
        if (id.isEmpty())
            Q_EMIT message(text(QStringLiteral("today.reviewIdEmpty")));
        else
            Q_EMIT openReview(id);
        break;
    }
    }
}
