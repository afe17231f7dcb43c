/*
 * Runs the reload cycle of the status page and turns the answers into texts and cards. pageReady()
 * queues the first load and starts the timer; from then on the timer, the Refresh action and a
 * return to view lead to load(), and m_running keeps loads from overlapping. A load logs in,
 * fetches three objects, stores them, then rebuilds the card models and signals the change. The
 * text getters keep no copy: they read the stored objects or series when asked.
 */
#include "systempagestate.h"

#include "frigateapiclient.h"
#include "statusvalues.h"

#include <QDateTime>
#include <QGuiApplication>

#include <cmath>

using namespace StatusValues;

namespace
{
// Shared by all pages; read in the constructor and again when scheduleTimer() starts the timer.
int g_refreshMs = SystemPageState::kRefreshMs;

// A missing key or a value that is no object gives an empty object, so calls nest without checks
// in between.
QJsonObject branch(const QJsonObject &object, const char *key)
{
    return asMap(object.value(QLatin1String(key)));
}

// A JSON null counts as missing too, which lets versionText() go on to its next candidate.
bool present(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

QString latest(const QList<SystemPageState::Point> &series)
{
    return series.isEmpty() ? kDash : percent(series.last().value);
}
} // namespace

void SystemPageState::setRefreshIntervalForTests(int ms)
{
    g_refreshMs = ms;
}

SystemPageState::SystemPageState(QObject *parent)
    : PageState(parent)
    , m_temperatures(new StatusCardModel(this))
    , m_detectors(new StatusCardModel(this))
    , m_gpus(new StatusCardModel(this))
    , m_processes(new StatusCardModel(this))
    , m_mounts(new StatusCardModel(this))
    , m_cameraStorage(new StatusCardModel(this))
    , m_cameras(new StatusCardModel(this))
{
    // The page counts as loading before its first load, so body() does not depend on when the
    // queued call runs.
    setLoading(true);
    m_timer.setInterval(g_refreshMs);
    connect(&m_timer, &QTimer::timeout, this, &SystemPageState::tick);
    connect(this, &PageState::coveredChanged, this, &SystemPageState::onCovered);
    // Cards hold finished texts, so new texts need a rebuild. Setting the load state to its
    // current values composes the error text again and makes QML read staleText again.
    connect(this, &PageState::textsChanged, this, [this] {
        rebuild();
        setLoadState(loading(), m_error);
    });
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &SystemPageState::onApplicationState);
}

SystemPageState::~SystemPageState()
{
    m_timer.stop();
}

void SystemPageState::pageReady()
{
    // Without services m_started stays false, so a later call can still start the page.
    if (m_started || !services())
        return;
    m_started = true;
    // Queued, so the page's other properties are in place before the first load.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The timer does not wait for this load to end; a tick that finds it running is
            // skipped.
            load(false);
            scheduleTimer();
        },
        Qt::QueuedConnection);
}

void SystemPageState::onCovered()
{
    // Uncovered: bring the figures up to date now rather than at the next tick.
    if (!covered() && m_timer.isActive())
        tick();
}

void SystemPageState::onApplicationState(Qt::ApplicationState state)
{
    // A desktop window going inactive is no pause; hidden or suspended is.
    const bool hidden = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    // Going from hidden to suspended changes nothing here; only coming back into view brings an
    // immediate tick.
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    if (!m_hidden && m_timer.isActive())
        tick();
}

void SystemPageState::scheduleTimer()
{
    m_timer.setInterval(g_refreshMs);
    m_timer.start();
}

// Statistics win over everything else: m_stats is never cleared, so after one successful load the
// body stays Ready through later loads and failures.
SystemPageState::Body SystemPageState::body() const
{
    if (m_stats)
        return Ready;
    return loading() || m_error.isEmpty() ? Loading : Failed;
}

// The error and the loading flag must be set before body() is asked, as it reads both. The error
// text is filled only in the Failed body, so a failed reload over shown figures leaves it empty.
void SystemPageState::setLoadState(bool loading, const QString &error)
{
    m_error = error;
    setLoading(loading);
    setErrorText(body() == Failed ? textFor("status.loadFailed").arg(m_error) : QString());
    Q_EMIT loadStateChanged();
}

void SystemPageState::refresh()
{
    if (m_running) {
        // One load at a time keeps the series in time order; this one shows the indicator.
        if (!loading())
            setLoadState(true, m_error);
        return;
    }
    load(false);
}

void SystemPageState::tick()
{
    if (covered() || m_hidden || m_running)
        return;
    load(true);
}

QCoro::Task<> SystemPageState::load(bool silent)
{
    // One load at a time (m_running): the ticket only tells whether the page is still there.
    const LoadTicket ticket = beginLoad();
    // Set before the first co_await, so a tick or refresh arriving while the load is suspended is
    // turned away.
    m_running = true;
    if (!silent && !loading())
        setLoadState(true, m_error);
    Q_EMIT loadStarted();
    const auto fail = [this](const QString &message) {
        m_running = false;
        // The figures stay, marked as old until a load succeeds.
        m_stale = m_stats.has_value();
        setLoadState(false, message);
        Q_EMIT loadFinished();
    };
    const auto client = apiClient();
    if (!client) {
        fail(noServerText());
        co_return;
    }
    auto login = co_await client->loginIfPossible();
    // The page may have closed during the wait, so this check comes before any use of a member.
    if (!ticket.current())
        co_return;
    if (!login) {
        fail(login.error().toString());
        co_return;
    }
    // The three run together; each is awaited before the page is looked at again.
    auto statsTask = call(&FrigateApiClient::getStats);
    auto versionTask = call(&FrigateApiClient::getVersion);
    auto storageTask = call(&FrigateApiClient::getRecordingsStorage);
    auto stats = co_await std::move(statsTask);
    auto version = co_await std::move(versionTask);
    auto storage = co_await std::move(storageTask);
    if (!ticket.current())
        co_return; // the page has closed: its members are gone
    // Only the statistics decide whether the load fails.
    if (!stats) {
        fail(stats.error().toString());
        co_return;
    }
    // Read before the statistics are moved into m_stats below, which leaves the local object
    // without its content.
    const QJsonObject system = branch(branch(*stats, "cpu_usages"), "frigate.full_system");
    addSample(QDateTime::currentMSecsSinceEpoch(),
        asNum(system.value(QLatin1String("cpu"))),
        asNum(system.value(QLatin1String("mem"))));
    m_stats = std::move(*stats);
    // A failed version or storage request empties its object instead of keeping the earlier
    // answer; versionText() then falls back to the statistics.
    m_version = version ? std::move(*version) : QJsonObject {};
    m_storage = storage ? std::move(*storage) : QJsonObject {};
    m_running = false;
    m_stale = false;
    m_shownAt = services() ? services()->now() : QDateTime::currentDateTime();
    // The members are complete by now, since the slots of these signals read them at once. The
    // load state comes last, so QML is told of the Ready body after the cards are filled.
    rebuild();
    Q_EMIT seriesChanged();
    setLoadState(false, {});
    Q_EMIT loadFinished();
}

void SystemPageState::addSample(qint64 timeMs, std::optional<double> cpu, std::optional<double> mem)
{
    // Each series is judged alone: with a CPU value of 12.5 and no memory value, m_cpu grows by
    // one point and m_mem stays, so their lengths can differ.
    const auto push = [timeMs](QList<Point> &series, double value) {
        // A share no machine reports would flatten every other point of the chart.
        if (value < 0 || !shownNumber(value))
            return;
        series.append({ timeMs, value });
        // At one point every 5000 ms, 60 points span 59 × 5 s = 295 s; manual refreshes shorten
        // that span.
        if (series.size() > kMaxPoints)
            series.remove(0, series.size() - kMaxPoints);
    };
    if (cpu)
        push(m_cpu, *cpu);
    if (mem)
        push(m_mem, *mem);
}

void SystemPageState::rebuild()
{
    // New texts can arrive before the first load, when the cards are built from an empty object.
    const QJsonObject stats = m_stats.value_or(QJsonObject {});
    const StatusCards::Texts tr = [this](const QString &key) {
        return textFor(key);
    };
    m_temperatures->setCards(StatusCards::temperatures(stats, tr));
    m_detectors->setCards(StatusCards::detectors(stats, tr));
    m_gpus->setCards(StatusCards::gpus(stats, tr));
    m_processes->setCards(StatusCards::processes(stats, tr));
    m_mounts->setCards(StatusCards::mounts(stats, tr));
    m_cameraStorage->setCards(StatusCards::cameraStorage(m_storage));
    m_cameras->setCards(StatusCards::cameras(stats, tr));
    Q_EMIT dataChanged();
}

int SystemPageState::wrapColumns(qreal available, qreal minWidth) const
{
    // Two cards need their widths and the gap: with a minimum of 300 and the tablet gap of 16, 616
    // gives two columns and 615 one. A minimum of 0 would pass on the gap alone, so it is ruled
    // out first.
    return isTablet() && minWidth > 0 && available >= 2 * minWidth + cardGap() ? 2 : 1;
}

QString SystemPageState::versionText() const
{
    const QJsonObject service = branch(m_stats.value_or(QJsonObject {}), "service");
    // The first candidate present wins: the version answer, then the two entries of the
    // statistics. An empty text counts as present and is returned as it is.
    for (const QJsonValue &candidate : { m_version.value(QLatin1String("version")),
             service.value(QLatin1String("version")),
             service.value(QLatin1String("latest_version")) }) {
        if (present(candidate))
            return textOf(candidate);
    }
    return textFor("status.unknown");
}

QString SystemPageState::uptimeText() const
{
    const QJsonObject stats = m_stats.value_or(QJsonObject {});
    auto uptime = asNum(branch(stats, "service").value(QLatin1String("uptime")));
    if (!uptime)
        uptime = asNum(stats.value(QLatin1String("uptime")));
    // The bound keeps the cast below within the range of qint64. A value of 3725.9 is cut to 3725
    // seconds and reads "1h 2m".
    if (!uptime || std::abs(*uptime) > 1e15)
        return textFor("status.unknown");
    return formatUptime(static_cast<qint64>(std::trunc(*uptime)));
}

QString SystemPageState::staleText() const
{
    if (!m_stale || !m_shownAt.isValid())
        return {};
    // Taken from the same clock as m_shownAt, so the two dates can be compared. The date is
    // written once the figures are from another day.
    const QDateTime now = services() ? services()->now() : QDateTime::currentDateTime();
    const QString format =
        m_shownAt.date() == now.date() ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return textFor("status.stale").arg(m_shownAt.toString(format));
}

QString SystemPageState::trendLatest() const
{
    // These are the last points of the series, not the last answer: a load without a CPU value
    // leaves the earlier one here, while systemCpuText() shows the dash.
    return latest(m_cpu) + QStringLiteral("  /  ") + latest(m_mem);
}

namespace
{
QJsonObject fullSystem(const std::optional<QJsonObject> &stats)
{
    return branch(branch(stats.value_or(QJsonObject {}), "cpu_usages"), "frigate.full_system");
}
} // namespace

bool SystemPageState::hasSystem() const
{
    const QJsonObject system = fullSystem(m_stats);
    // One of the two figures is enough; the absent one reads as the dash.
    return asNum(system.value(QLatin1String("cpu"))) || asNum(system.value(QLatin1String("mem")));
}

QString SystemPageState::systemCpuText() const
{
    return percent(asNum(fullSystem(m_stats).value(QLatin1String("cpu"))));
}

QString SystemPageState::systemMemText() const
{
    return percent(asNum(fullSystem(m_stats).value(QLatin1String("mem"))));
}

QString SystemPageState::framesTotal() const
{
    // The pair holds frames first and detections second; a negative total is written as the dash.
    return fixedOrDash(sumCameraFps(branch(m_stats.value_or(QJsonObject {}), "cameras")).first, 1, {}, true);
}

QString SystemPageState::detectionsTotal() const
{
    return fixedOrDash(sumCameraFps(branch(m_stats.value_or(QJsonObject {}), "cameras")).second, 1, {}, true);
}
