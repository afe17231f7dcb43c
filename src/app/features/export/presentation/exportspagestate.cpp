#include "exportspagestate.h"

#include "exportcaches.h"
#include "frigateapiclient.h"
#include "httpconnection.h"
#include "jsonvalues.h"
#include "log.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QSettings>
#include <QUrl>

const QString ExportsPageState::kOverridesKey = QStringLiteral("exports.name_overrides");

namespace
{
const QString kAccountKey = QStringLiteral("exports.account");

QList<QJsonObject> &kept()
{
    static QList<QJsonObject> items;
    return items;
}

QString accountOf(const FrigateServerConfig &c)
{
    return c.httpBase.trimmed() + QLatin1Char('|') + c.httpsBase.trimmed() + QLatin1Char('|')
        + c.username.value_or(QString()).trimmed();
}

QString segment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}
} // namespace

int ExportRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ExportRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case ExportIdRole:
        return r.exportId;
    case TitleRole:
        return r.title;
    case CameraRole:
        return r.camera;
    case TimeLineRole:
        return r.timeLine;
    case DurationRole:
        return r.duration;
    case RecordJsonRole:
        return r.recordJson;
    default:
        return {};
    }
}

QHash<int, QByteArray> ExportRowsModel::roleNames() const
{
    return { { ExportIdRole, "exportId" },
        { TitleRole, "title" },
        { CameraRole, "camera" },
        { TimeLineRole, "timeLine" },
        { DurationRole, "duration" },
        { RecordJsonRole, "recordJson" } };
}

void ExportRowsModel::setRows(QList<Row> rows)
{
    // A refresh that changes nothing keeps the delegates (and the scroll position).
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

ExportsPageState::ExportsPageState(QObject *parent)
    : QObject(parent)
    , m_rows(new ExportRowsModel(this))
{
    m_items = kept();
    m_burst.setInterval(2000);
    connect(&m_burst, &QTimer::timeout, this, [this] {
        runBurstTick();
    });
    rebuild();
}

ExportsPageState::~ExportsPageState()
{
    *m_alive = false;
}

void ExportsPageState::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    if (m_services)
        disconnect(m_services, nullptr, this, nullptr);
    m_services = services;
    if (m_services) {
        connect(m_services, &AppServices::apiClientChanged, this, [this] {
            noteAccount();
        });
    }
    noteAccount();
    Q_EMIT servicesChanged();
}

std::shared_ptr<FrigateApiClient> ExportsPageState::client() const
{
    return m_services ? m_services->apiClient() : nullptr;
}

QList<QJsonObject> ExportsPageState::lastItems()
{
    return kept();
}

void ExportsPageState::clearAccountData()
{
    kept().clear();
    ExportThumbCache::clearAll();
    ExportPlaybackWarmup::clearAll();
    QSettings().remove(kOverridesKey);
}

void ExportsPageState::noteAccount()
{
    const auto c = client();
    if (!c)
        return;
    const QString account = accountOf(c->config());
    QSettings settings;
    const QString previous = settings.value(kAccountKey).toString();
    if (previous == account)
        return;
    if (!previous.isEmpty()) {
        Log::d(lcFiles, QStringLiteral("another account: the previous one's exports are forgotten"));
        clearAccountData();
        m_items.clear();
        m_overrides.clear();
        rebuild();
    }
    QSettings().setValue(kAccountKey, account);
}

void ExportsPageState::start()
{
    loadOverrides();
    ExportThumbCache::dir();
    m_refreshSerial++; // nothing older than the start may replace what it loads
    [](ExportsPageState *self, std::shared_ptr<bool> alive) -> QCoro::Task<> {
        co_await self->runRefresh(true);
        if (*alive)
            self->startBurst();
    }(this, m_alive);
}

void ExportsPageState::loadOverrides()
{
    m_overrides.clear();
    const QJsonDocument doc =
        QJsonDocument::fromJson(QSettings().value(kOverridesKey, QStringLiteral("{}")).toString().toUtf8());
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        for (auto it = o.begin(); it != o.end(); ++it)
            m_overrides.insert(it.key(), JsonValues::textForm(it.value()));
    }
    rebuild();
}

void ExportsPageState::saveOverrides()
{
    QJsonObject o;
    for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it)
        o.insert(it.key(), it.value());
    QSettings().setValue(kOverridesKey, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void ExportsPageState::refresh(bool silent)
{
    runRefresh(silent);
}

void ExportsPageState::refreshAndBurst()
{
    [](ExportsPageState *self, std::shared_ptr<bool> alive) -> QCoro::Task<> {
        co_await self->runRefresh(false);
        if (*alive)
            self->startBurst();
    }(this, m_alive);
}

QCoro::Task<> ExportsPageState::runRefresh(bool silent)
{
    auto alive = m_alive;
    auto barrier = m_deleteBarrier;
    const quint64 serial = ++m_refreshSerial;
    m_loading++;
    Q_EMIT loadingChanged();
    if (!silent && !m_error.isEmpty()) {
        m_error.clear();
        Q_EMIT errorTextChanged();
    }
    const auto c = client();
    std::optional<QList<QJsonObject>> list;
    QString failure = QStringLiteral("Exception: no server configured");
    if (c) {
        for (const char *path : { "/api/exports", "/exports" }) {
            HttpRequest request;
            request.path = QLatin1String(path);
            const HttpResult result = co_await c->requestWithAutoLogin(request);
            if (result) {
                list = ExportRecords::parseList(result->data);
                break;
            }
            failure = result.error().toString();
        }
    }
    if (!*alive) {
        if (list && serial > *barrier)
            kept() = *list;
        co_return;
    }
    if (list) {
        if (serial > *barrier && serial > m_appliedSerial) {
            m_appliedSerial = serial;
            kept() = *list;
            setItems(*list);
            prewarm(*list);
        }
        if (!m_error.isEmpty()) {
            m_error.clear();
            Q_EMIT errorTextChanged();
        }
    } else if (m_error != failure) {
        m_error = failure;
        Q_EMIT errorTextChanged();
    }
    m_loading--;
    Q_EMIT loadingChanged();
    Q_EMIT refreshFinished();
}

void ExportsPageState::startBurst()
{
    m_burstTicks = 0;
    m_burst.start();
}

QCoro::Task<> ExportsPageState::runBurstTick()
{
    m_burstTicks++;
    if (m_burstTicks >= kBurstTicks)
        m_burst.stop();
    co_await runRefresh(true);
}

void ExportsPageState::setItems(QList<QJsonObject> items)
{
    m_items = std::move(items);
    rebuild();
}

void ExportsPageState::rebuild()
{
    static const ExportRecords::SortMode modes[] = { ExportRecords::SortMode::Newest,
        ExportRecords::SortMode::Oldest,
        ExportRecords::SortMode::NameAsc,
        ExportRecords::SortMode::NameDesc };
    QList<ExportRowsModel::Row> rows;
    for (const QJsonObject &r : ExportRecords::filtered(m_items, m_camera, m_query, modes[m_sort], m_overrides)) {
        const auto d = ExportRecords::durationOf(r);
        rows << ExportRowsModel::Row { ExportRecords::text(r, QStringLiteral("id")),
            ExportRecords::displayName(r, m_overrides),
            ExportRecords::text(r, QStringLiteral("camera")).trimmed(),
            ExportRecords::timeLine(r).trimmed(),
            d ? ExportRecords::fmtDuration(*d) : QString(),
            QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact)) };
    }
    m_rows->setRows(std::move(rows));
    Q_EMIT rowsChanged();
}

QStringList ExportsPageState::cameraOptions() const
{
    return QStringList { QStringLiteral("All") } + ExportRecords::cameraOptions(m_items);
}

void ExportsPageState::chooseCamera(const QString &camera)
{
    m_camera = camera == QLatin1String("All") ? QString() : camera;
    rebuild();
    Q_EMIT filterChanged();
}

void ExportsPageState::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    rebuild();
    Q_EMIT filterChanged();
}

void ExportsPageState::setSort(Sort sort)
{
    if (m_sort == sort)
        return;
    m_sort = sort;
    rebuild();
    Q_EMIT filterChanged();
}

void ExportsPageState::prewarm(const QList<QJsonObject> &list)
{
    const auto c = client();
    for (qsizetype i = 0; i < list.size() && i < kThumbsAhead; ++i) {
        const QString key = ExportThumbCache::keyOf(list.at(i));
        if (key.isEmpty() || m_thumbIds.contains(key) || ExportThumbCache::memGet(key))
            continue;
        m_thumbIds.insert(key);
        [](ExportsPageState *self,
            std::shared_ptr<bool> alive,
            QFuture<QByteArray> load,
            QString key) -> QCoro::Task<> {
            co_await load;
            if (*alive) {
                self->m_thumbIds.remove(key);
                // Rows look the new picture up themselves (the thumbnail item); nothing to rebuild.
            }
        }(this, m_alive, ExportThumbCache::prewarm(c, list.at(i)), key);
    }
    for (qsizetype i = 0; i < list.size() && i < kVideosAhead; ++i)
        prewarmPlayback(list.at(i));
}

void ExportsPageState::prewarmPlayback(const QJsonObject &record)
{
    const QString id = ExportRecords::text(record, QStringLiteral("id")).trimmed();
    if (id.isEmpty() || m_playbackIds.contains(id))
        return;
    m_playbackIds.insert(id);
    [](ExportsPageState *self, std::shared_ptr<bool> alive, QFuture<QString> load, QString id) -> QCoro::Task<> {
        co_await load;
        if (*alive)
            self->m_playbackIds.remove(id);
    }(this, m_alive, ExportPlaybackWarmup::prewarm(client(), id, record, {}), id);
}

QJsonObject ExportsPageState::recordOf(const QString &id) const
{
    for (const QJsonObject &r : m_items) {
        if (ExportRecords::text(r, QStringLiteral("id")) == id)
            return r;
    }
    return {};
}

bool ExportsPageState::prepareOpen(const QString &id)
{
    if (id.isEmpty())
        return false;
    prewarmPlayback(recordOf(id));
    return true;
}

void ExportsPageState::deleteExport(const QString &id)
{
    if (id.trimmed().isEmpty())
        return;
    runDelete(id.trimmed());
}

QCoro::Task<> ExportsPageState::runDelete(QString id)
{
    auto alive = m_alive;
    const QList<QJsonObject> before = m_items;
    QList<QJsonObject> after;
    for (const QJsonObject &r : before) {
        if (ExportRecords::text(r, QStringLiteral("id")) != id)
            after << r;
    }
    // Answers of refreshes that started before this point may still list the row.
    *m_deleteBarrier = m_refreshSerial;
    setItems(after);
    kept() = after;

    const auto c = client();
    QString failure = QStringLiteral("no server configured");
    bool done = false;
    if (c) {
        for (const char *prefix : { "/api/export/", "/api/exports/", "/export/" }) {
            HttpRequest request;
            request.method = "DELETE";
            request.path = QLatin1String(prefix) + segment(id);
            const HttpResult result = co_await c->requestWithAutoLogin(request);
            if (!result) {
                failure = result.error().toString();
                continue;
            }
            // 404: the server no longer has it, which is what was asked.
            if (result->isSuccess() || result->status == 404) {
                done = true;
            } else {
                failure = FrigateApiClient::asApiException(QStringLiteral("deleteExport"),
                    *result,
                    QStringLiteral("HTTP %1").arg(result->status))
                              .toString();
            }
            break;
        }
    }
    if (!*alive)
        co_return;
    if (!done) {
        setItems(before);
        kept() = before;
        Q_EMIT message(QStringLiteral("Delete failed: ") + failure);
        co_return;
    }
    ExportThumbCache::evict(id);
    co_await runRefresh(true);
    if (*alive)
        startBurst();
}

void ExportsPageState::renameExport(const QString &id, const QString &name)
{
    if (id.isEmpty())
        return;
    const QString current = ExportRecords::displayName(recordOf(id), m_overrides);
    const QString wanted = name.trimmed();
    if (wanted.isEmpty() || wanted == current)
        return;
    m_overrides.insert(id, wanted);
    saveOverrides();
    rebuild();
    runRename(id, wanted);
}

QCoro::Task<> ExportsPageState::runRename(QString id, QString name)
{
    auto alive = m_alive;
    const auto c = client();
    QString failure = QStringLiteral("no server configured");
    bool done = false;
    if (c) {
        for (const char *prefix : { "/api/export/", "/export/" }) {
            HttpRequest request;
            request.method = "PATCH";
            request.path = QLatin1String(prefix) + segment(id) + QStringLiteral("/rename");
            request.setJson(QJsonObject { { QStringLiteral("name"), name } });
            const HttpResult result = co_await c->requestWithAutoLogin(request);
            if (!result) {
                failure = result.error().toString();
                continue;
            }
            if (result->isSuccess())
                done = true;
            else
                failure = FrigateApiClient::asApiException(QStringLiteral("renameExport"),
                    *result,
                    QStringLiteral("HTTP %1").arg(result->status))
                              .toString();
            break;
        }
    }
    if (!*alive)
        co_return;
    if (!done)
        Q_EMIT message(QStringLiteral("Rename failed: ") + failure + QStringLiteral(" (using local name only)"));
    co_await runRefresh(true);
}
