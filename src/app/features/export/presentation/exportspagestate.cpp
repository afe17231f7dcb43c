/*
 * Fetches a server's exports, filters and sorts them into list rows, and carries out deletes and
 * renames against that list. m_items holds the records as the server sent them; rebuild() derives
 * the rows from them, the filters and the local names, and is the one place that fills the model.
 * Requests are coroutines that take a life ticket first and check it after waiting, before they
 * touch the page again. Overlapping refreshes are put in order by serial numbers that runRefresh()
 * and runDelete() share. Start needs the local names loaded before the first refresh, and the
 * burst begins once that refresh is done.
 */
#include "exportspagestate.h"

#include "exportcaches.h"
#include "exportsapi.h"
#include "exportstate.h"
#include "frigateapiclient.h"
#include "imagecache.h"
#include "jsonvalues.h"
#include "log.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QUrl>

#include <array>

namespace
{
// Whose exports the local names and caches belong to: the server's addresses and the user name.
const PrefKey<QString> kAccountKey { "exports.account", QString() };

QString accountOf(const FrigateServerConfig &c)
{
    // The two separators keep the text from being empty even when all parts are, so an empty
    // stored value can only mean that no account was noted yet. A missing user name and an empty
    // one give the same text.
    return c.httpBase.trimmed() + QLatin1Char('|') + c.httpsBase.trimmed() + QLatin1Char('|')
        + c.username.value_or(QString()).trimmed();
}
} // namespace

int ExportRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a row has no children, so a valid parent reports none.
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
    case ThumbKeyRole:
        return r.thumbKey;
    case ThumbCandidatesRole:
        return r.thumbCandidates;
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
        { ThumbKeyRole, "thumbKey" },
        { ThumbCandidatesRole, "thumbCandidates" } };
}

void ExportRowsModel::setRows(QList<Row> rows)
{
    // Rows are matched by export id, so the key must stay the same between refreshes for a row to
    // count as changed and not replaced.
    updateKeyed(m_rows, std::move(rows), [](const Row &row) {
        return row.exportId;
    });
}

ExportsPageState::ExportsPageState(QObject *parent)
    : PageState(parent)
    , m_rows(new ExportRowsModel(this))
{
    m_burst.setInterval(2000);
    connect(&m_burst, &QTimer::timeout, this, [this] {
        runBurstTick();
    });
    // busyShown is computed from the loading flag and from whether rows exist, so both signals are
    // passed on; without them its bindings would go stale.
    connect(this, &PageState::servicesChanged, this, &ExportsPageState::followServices);
    connect(this, &PageState::loadingChanged, this, &ExportsPageState::busyShownChanged);
    connect(this, &ExportsPageState::rowsChanged, this, &ExportsPageState::busyShownChanged);
    rebuild();
}

ExportsPageState::~ExportsPageState() = default;

void ExportsPageState::followServices()
{
    // Drops the link to the former services first, so a client change there no longer reaches this
    // page.
    disconnect(m_clientChanges);
    if (auto *s = services()) {
        m_clientChanges = connect(s, &AppServices::apiClientChanged, this, &ExportsPageState::noteAccount);
        // Must run before the kept list is read: when the account has changed this empties that
        // list, and the next step then shows nothing of the former account.
        noteAccount();
        // The first frame shows the previous visit's list.
        setItems(ExportState::of(s)->lastItems());
    }
}

void ExportsPageState::keep(const QList<QJsonObject> &items)
{
    if (auto *s = services())
        ExportState::of(s)->setLastItems(items);
}

void ExportsPageState::clearAccountData(AppServices *services)
{
    ImageCache::of(services)->clear(ImageCache::Exports);
    ExportPlaybackWarmup::clearAll();
    if (services)
        services->preferences()->remove(kOverridesKey);
}

// Compares the current client's account with the stored one and wipes local data on a change.
// Without a client nothing is compared or stored, so a passing gap does not count as a new
// account.
void ExportsPageState::noteAccount()
{
    const auto c = apiClient();
    if (!c)
        return;
    const QString account = accountOf(c->config());
    Preferences *prefs = services()->preferences();
    const QString previous = prefs->get(kAccountKey);
    if (previous == account)
        return;
    // With nothing stored yet there is no former account to clear, so the account is only
    // recorded.
    if (!previous.isEmpty()) {
        Log::d(lcFiles, QStringLiteral("another account: the previous one's exports are forgotten"));
        clearAccountData(services());
        keep({});
        m_items.clear();
        // Clearing the stored names is not enough: the next saveOverrides() would write these back
        // from memory.
        m_overrides.clear();
        rebuild();
    }
    prefs->set(kAccountKey, account);
}

void ExportsPageState::start()
{
    loadOverrides();
    m_refreshSerial++; // nothing older than the start may replace what it loads
    // The lambda captures nothing and takes parameters, because a coroutine copies its parameters
    // into its frame while captures die with the temporary lambda.
    [](ExportsPageState *self, LoadTicket life) -> QCoro::Task<> {
        co_await self->runRefresh(true);
        if (life.current())
            self->startBurst();
    }(this, lifeTicket());
}

void ExportsPageState::loadOverrides()
{
    // Starts from an empty map, so missing services or text that is not a JSON object leave no
    // local names.
    m_overrides.clear();
    const QString stored = services() ? services()->preferences()->get(kOverridesKey) : QString();
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        for (auto it = o.begin(); it != o.end(); ++it)
            m_overrides.insert(it.key(), JsonValues::textForm(it.value()));
    }
    rebuild();
}

void ExportsPageState::saveOverrides()
{
    if (!services())
        return;
    QJsonObject o;
    for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it)
        o.insert(it.key(), it.value());
    services()->preferences()->set(kOverridesKey, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void ExportsPageState::refresh(bool silent)
{
    runRefresh(silent);
}

void ExportsPageState::refreshAndBurst()
{
    [](ExportsPageState *self, LoadTicket life) -> QCoro::Task<> {
        co_await self->runRefresh(false);
        if (life.current())
            self->startBurst();
    }(this, lifeTicket());
}

QCoro::Task<> ExportsPageState::runRefresh(bool silent)
{
    const auto life = lifeTicket();
    // The serial is taken before the request, so it tells the order of starting, not of answering.
    // If 5 and 6 run together and 6 answers first, m_appliedSerial becomes 6 and the late answer
    // of 5 is dropped.
    const quint64 serial = ++m_refreshSerial;
    ++m_loads;
    setLoading(true);
    if (!silent) {
        setErrorText({});
        ++m_askedLoads;
        Q_EMIT busyShownChanged();
    }
    const auto list = co_await call(&ExportsApi::list);
    // The page may be gone after the wait, so no member, not even the counters, is touched before
    // this check.
    if (!life.current())
        co_return;
    if (!silent) {
        --m_askedLoads;
        Q_EMIT busyShownChanged();
    }
    if (list) {
        if (serial > m_deleteBarrier && serial > m_appliedSerial) {
            m_appliedSerial = serial;
            keep(*list);
            setItems(*list);
            // Takes the first four in the server's order, which can differ from the sorted and
            // filtered rows. Ids already downloading are skipped by prewarmPlayback().
            for (qsizetype i = 0; i < list->size() && i < kVideosAhead; ++i)
                prewarmPlayback(list->at(i));
        }
        setErrorText({});
    } else {
        setErrorText(list.error().toString());
    }
    // With two refreshes running, the first to end leaves the count at 1 and loading stays on
    // until the second ends.
    setLoading(--m_loads > 0);
    Q_EMIT refreshFinished();
}

void ExportsPageState::startBurst()
{
    // A burst already running begins again with its full number of ticks.
    m_burstTicks = 0;
    m_burst.start();
}

QCoro::Task<> ExportsPageState::runBurstTick()
{
    // A tick counts even when its refresh is skipped below, so the burst has a fixed length: ten
    // ticks of 2000 ms, about 20 seconds. The tenth stops the timer but may still refresh.
    m_burstTicks++;
    if (m_burstTicks >= kBurstTicks)
        m_burst.stop();
    // A slow server would otherwise collect a request per tick, each holding a connection.
    if (m_loads > 0)
        co_return;
    co_await runRefresh(true);
}

void ExportsPageState::setItems(QList<QJsonObject> items)
{
    m_items = std::move(items);
    rebuild();
}

void ExportsPageState::rebuild()
{
    // m_sort indexes this array, so its order must match the Sort enum: NameAsc is 2 and picks
    // modes[2]. A new sort needs an entry in both at the same position.
    static const std::array modes { ExportRecords::SortMode::Newest,
        ExportRecords::SortMode::Oldest,
        ExportRecords::SortMode::NameAsc,
        ExportRecords::SortMode::NameDesc };
    QList<ExportRowsModel::Row> rows;
    for (const QJsonObject &r : ExportRecords::filtered(m_items, m_camera, m_query, modes[m_sort], m_overrides)) {
        const auto d = ExportRecords::durationOf(r);
        const QString thumbKey = ExportRecords::text(r, QStringLiteral("id")).trimmed();
        // The row keeps the id untrimmed, as recordOf() later compares it exactly with the
        // record's text.
        rows << ExportRowsModel::Row { ExportRecords::text(r, QStringLiteral("id")),
            ExportRecords::displayName(r, m_overrides),
            ExportRecords::text(r, QStringLiteral("camera")).trimmed(),
            ExportRecords::timeLine(r).trimmed(),
            d ? ExportRecords::fmtDuration(*d) : QString(),
            thumbKey,
            thumbKey.isEmpty() ? QStringList() : ExportRecords::thumbCandidates(r) };
    }
    m_rows->setRows(std::move(rows));
    Q_EMIT rowsChanged();
}

QStringList ExportsPageState::cameraOptions() const
{
    return ExportRecords::cameraOptions(m_items);
}

void ExportsPageState::chooseCamera(const QString &camera)
{
    m_camera = camera;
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

void ExportsPageState::prewarmPlayback(const QJsonObject &record)
{
    // recordOf() gives an empty record for an unknown id; its id is empty too, so the call ends
    // here.
    const QString id = ExportRecords::text(record, QStringLiteral("id")).trimmed();
    if (id.isEmpty() || m_playbackIds.contains(id) || !services())
        return;
    // Marks a download as running, not as done: the id leaves the set when the download ends, so a
    // later call may ask again.
    m_playbackIds.insert(id);
    [](ExportsPageState *self, LoadTicket life, QFuture<QString> load, QString id) -> QCoro::Task<> {
        co_await load;
        if (life.current())
            self->m_playbackIds.remove(id);
    }(this, lifeTicket(), ExportState::of(services())->warmup()->prewarm(apiClient(), id, record, {}), id);
}

QJsonObject ExportsPageState::recordOf(const QString &id) const
{
    for (const QJsonObject &r : m_items) {
        if (ExportRecords::text(r, QStringLiteral("id")) == id)
            return r;
    }
    return {};
}

// True means only that the id is not empty; it is also returned when no download was started.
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
    // A refused id must stop here, before runDelete() takes the row off the list.
    if (const auto refused = ExportsApi::checkId(id.trimmed())) {
        showMessage(QStringLiteral("Delete failed: ") + refused->toString());
        return;
    }
    runDelete(id.trimmed());
}

// Removes the row at once, asks the server, and puts the earlier list back if that fails. The id
// is taken by value because the caller's reference may end while the coroutine waits.
QCoro::Task<> ExportsPageState::runDelete(QString id)
{
    const auto life = lifeTicket();
    const QList<QJsonObject> before = m_items;
    QList<QJsonObject> after;
    for (const QJsonObject &r : before) {
        if (ExportRecords::text(r, QStringLiteral("id")) != id)
            after << r;
    }
    // Answers of refreshes that started before this point may still list the row.
    m_deleteBarrier = m_refreshSerial;
    setItems(after);
    keep(after);

    const auto done = co_await call(&ExportsApi::remove, id);
    if (!life.current())
        co_return;
    if (!done) {
        setItems(before);
        keep(before);
        showMessage(QStringLiteral("Delete failed: ") + done.error().toString());
        co_return;
    }
    if (auto *s = services())
        ImageCache::of(s)->forget(ImageCache::Exports, id.trimmed());
    // Gets a serial above the barrier, so its answer can be applied: with the barrier at 7, this
    // refresh is at least number 8.
    co_await runRefresh(true);
    if (life.current())
        startBurst();
}

void ExportsPageState::renameExport(const QString &id, const QString &name)
{
    if (id.isEmpty())
        return;
    // Compares with the name on display, local names included, so confirming an unchanged name
    // sends nothing.
    const QString current = ExportRecords::displayName(recordOf(id), m_overrides);
    const QString wanted = name.trimmed();
    if (wanted.isEmpty() || wanted == current)
        return;
    // The local name is stored and shown before the server is asked, and it stays if the server
    // refuses.
    m_overrides.insert(id, wanted);
    saveOverrides();
    rebuild();
    runRename(id, wanted);
}

QCoro::Task<> ExportsPageState::runRename(QString id, QString name)
{
    const auto life = lifeTicket();
    const auto done = co_await call(&ExportsApi::rename, id, name);
    if (!life.current())
        co_return;
    if (!done)
        showMessage(
            QStringLiteral("Rename failed: ") + done.error().toString() + QStringLiteral(" (using local name only)"));
    // Runs after a failure too, so the records match the server again while the local name still
    // covers the title.
    co_await runRefresh(true);
}
