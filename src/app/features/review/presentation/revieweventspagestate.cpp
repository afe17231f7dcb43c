/*
 * Keeps the review page's query and its three item lists (events, reviews, motion) and turns them
 * into the rows, counts and body state the page shows. User actions change the query, clear
 * leftovers of the old one, rebuild from the items at hand and start a load. A quick pass fills
 * the page and a full pass then replaces its items. Starting a load makes the earlier ticket
 * stale, and a coroutine with a stale ticket leaves the shared flags to the newer load. Once the
 * lists, error or loading state have changed, rebuild() has to run for the page to follow.
 */
#include "revieweventspagestate.h"

#include "apirequests.h"
#include "camerastate.h"
#include "frigateapiclient.h"
#include "log.h"
#include "preferences.h"
#include "reviewprefs.h"
#include "reviewthumbcandidates.h"

#include <QGuiApplication>
#include <QSet>

#include <algorithm>

namespace
{
// Blank and unreadable text both give nullopt, so setTimeWindow looks at the text itself to tell
// "no bound" from a mistake. "24:00" is unreadable, as hours end at 23.
std::optional<QTime> parseTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QTime time = QTime::fromString(trimmed, QStringLiteral("HH:mm"));
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

// Trims, drops blanks and keeps the first of equal values in their order: " a ", "b", "a", ""
// becomes "a", "b".
QStringList distinct(const QStringList &values)
{
    QStringList out;
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty() && !out.contains(trimmed))
            out << trimmed;
    }
    return out;
}

bool isTransientSource(const ReviewItem &item)
{
    return item.source == ReviewSource::Motion;
}
} // namespace

ReviewEventsPageState::ReviewEventsPageState(QObject *parent)
    : PageState(parent)
    , m_rows(new ReviewRowsModel(this))
{
    // A provisional day from the system clock; pageReady() replaces it with the day of the
    // services' clock before the first load.
    m_query.day = QDate::currentDate();
    // The spinner until the first answer.
    setLoading(true);
    connect(this, &PageState::servicesChanged, this, &ReviewEventsPageState::followServices);
    connect(this, &PageState::textsChanged, this, &ReviewEventsPageState::rebuild);
    connect(this, &PageState::windowWidthChanged, this, &ReviewEventsPageState::followWidth);
    connect(this, &PageState::errorTextChanged, this, &ReviewEventsPageState::changed);
    connect(this, &PageState::loadingChanged, this, &ReviewEventsPageState::changed);
    // Only the interval is set here. pageReady() starts the timer, so nothing polls before the
    // page has made its first load.
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &ReviewEventsPageState::backgroundRefresh);
    // The timer keeps running in the background; coming back to the foreground refreshes at once.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (m_started && state == Qt::ApplicationActive)
                backgroundRefresh();
        });
    }
}

ReviewEventsPageState::~ReviewEventsPageState() = default;

// Drops the link to the previous services before making a new one, so a change of client there no
// longer reloads this page. A client change before pageReady() is ignored, because the first load
// will use the current client anyway.
void ReviewEventsPageState::followServices()
{
    disconnect(m_clientChanges);
    if (auto *s = services()) {
        m_clientChanges = connect(s, &AppServices::apiClientChanged, this, [this] {
            if (!m_started)
                return;
            resetForNewQuery();
            refresh();
        });
    }
    attachCameras();
}

// Tile sizes follow every width change, but rows are cut again only when the column count differs
// from the one rebuild() last used. Going from 910 to 1100 stays at 3 columns and keeps the rows.
void ReviewEventsPageState::followWidth()
{
    Q_EMIT geometryChanged();
    if (columns() != m_columns)
        rebuild();
}

// Before the page starts this also sets the current type. Later it only records the value, so a
// tab the user has chosen is not switched away.
void ReviewEventsPageState::setInitialType(int type)
{
    m_initialType = ReviewType::fromInt(type);
    if (!m_started)
        m_type = ReviewType::fromInt(type);
    Q_EMIT changed();
}

// Each threshold belongs to the wider layout: 899 gives 2 columns, 900 gives 3, 1180 gives 4 and
// 1500 gives 5.
int ReviewEventsPageState::columnsFor(qreal windowWidth)
{
    return windowWidth >= 1500 ? 5 : windowWidth >= 1180 ? 4 : windowWidth >= 900 ? 3 : 2;
}

// Picks by column count, so it shares the thresholds of columnsFor(). Width 1000 has 3 columns and
// gives 1.18; 360 has 2 and is under 380, so it gives 1.0.
qreal ReviewEventsPageState::listAspectFor(qreal windowWidth)
{
    switch (columnsFor(windowWidth)) {
    case 2:
        return windowWidth < 380 ? 1.0 : 1.08;
    case 3:
        return 1.18;
    default:
        return 1.28;
    }
}

qreal ReviewEventsPageState::motionAspectFor(qreal windowWidth)
{
    switch (columnsFor(windowWidth)) {
    case 2:
        return windowWidth < 380 ? 1.18 : 1.28;
    case 3:
        return 1.34;
    default:
        return 1.44;
    }
}

int ReviewEventsPageState::columns() const
{
    return columnsFor(windowWidth());
}

qreal ReviewEventsPageState::tileAspect() const
{
    return m_type == ReviewType::Motion ? motionAspectFor(windowWidth()) : listAspectFor(windowWidth());
}

// Only these two tabs can mark items, the same rule markVisibleReviewed() applies. The ids come
// from the last rebuild().
bool ReviewEventsPageState::markOffered() const
{
    return (m_type == ReviewType::Alerts || m_type == ReviewType::Detections) && !m_visibleReviewIds.isEmpty();
}

QString ReviewEventsPageState::dayText() const
{
    return ReviewRules::dayText(m_query.day);
}

// A missing bound reads as the edge of the day, so a window with only a start of 08:00 ends in
// 23:59.
QString ReviewEventsPageState::rangeText() const
{
    if (!hasTimeWindow())
        return QStringLiteral("00:00-23:59");
    return ReviewRules::fmtTime(m_query.from.value_or(QTime(0, 0))) + QLatin1Char('-')
        + ReviewRules::fmtTime(m_query.to.value_or(QTime(23, 59)));
}

QString ReviewEventsPageState::fromText() const
{
    return m_query.from ? ReviewRules::fmtTime(*m_query.from) : QString();
}

QString ReviewEventsPageState::toText() const
{
    return m_query.to ? ReviewRules::fmtTime(*m_query.to) : QString();
}

// Empty until the provider is built and has a value, so callers can't tell "not loaded yet" from
// "no cameras". The cast holds because attachCameras() is the one place that sets m_cameras, from
// camerasProvider().
QList<CameraDeviceEntity> ReviewEventsPageState::loadedCameras() const
{
    auto *provider = static_cast<CamerasProvider *>(m_cameras.data());
    if (!provider || !provider->isBuilt())
        return {};
    return provider->value().value_or(QList<CameraDeviceEntity> {});
}

// Once the provider has a value its names are used, even if that list is empty. Until then the
// names come from the items already loaded, where one camera appears many times and distinct() is
// needed.
QStringList ReviewEventsPageState::allCameras() const
{
    QStringList names;
    if (auto *provider = static_cast<CamerasProvider *>(m_cameras.data()); provider && provider->isBuilt()) {
        if (const auto cameras = provider->value()) {
            for (const auto &camera : *cameras)
                names << camera.name;
            names.sort();
            return names;
        }
    }
    for (const auto *list : { &m_eventItems, &m_reviewItems, &m_motionItems }) {
        for (const ReviewItem &item : *list)
            names << item.camera;
    }
    names = distinct(names);
    names.sort();
    return names;
}

// Offers just the labels of the loaded items, before the query's label filter is applied. The set
// has no fixed order, so the sort keeps the choices from moving about between calls.
QStringList ReviewEventsPageState::allLabels() const
{
    QSet<QString> labels;
    for (const auto *list : { &m_eventItems, &m_reviewItems, &m_motionItems }) {
        for (const ReviewItem &item : *list) {
            for (const QString &label : item.labels)
                labels.insert(label);
        }
    }
    QStringList out(labels.begin(), labels.end());
    out.sort();
    return out;
}

// The cameras startLoad() hands to the loader: the filter's own if there are any, else the loaded
// cameras, else those seen in the items. Unlike allCameras(), an empty camera list also falls back
// to the items.
QStringList ReviewEventsPageState::motionCameraNames() const
{
    QStringList names;
    if (!m_query.cameras.isEmpty()) {
        names = m_query.cameras;
    } else {
        for (const auto &camera : loadedCameras()) {
            if (!camera.name.trimmed().isEmpty())
                names << camera.name;
        }
        if (names.isEmpty()) {
            for (const auto *list : { &m_eventItems, &m_reviewItems, &m_motionItems }) {
                for (const ReviewItem &item : *list)
                    names << item.camera;
            }
            names = distinct(names);
        }
    }
    names.sort();
    return names;
}

// Safe to repeat: the old provider's signals and hold are let go before the new ones are taken, so
// one camera change causes one rebuild.
void ReviewEventsPageState::attachCameras()
{
    if (m_cameras)
        disconnect(m_cameras, nullptr, this, nullptr);
    m_camerasHold.release();
    m_cameras = nullptr;
    if (auto *s = services()) {
        m_cameras = CameraState::of(s)->camerasProvider();
        // The hold is kept as a member so that listening lasts until the next attachCameras() or
        // the end of the page.
        m_camerasHold = m_cameras->listen();
        connect(m_cameras, &Provider::changed, this, &ReviewEventsPageState::rebuild);
    }
}

// Runs its body once. Without services it returns before setting m_started, so a later call can
// still start the page.
void ReviewEventsPageState::pageReady()
{
    if (m_started || !services())
        return;
    m_started = true;
    // The day, type and saved preference must be in place before the load starts, because
    // startLoad() copies the query.
    m_query.day = services()->now().date();
    m_type = ReviewType::fromInt(m_initialType);
    m_query.showReviewed = services()->preferences()->get(ReviewPrefs::kShowReviewed);
    m_timer.start();
    rebuild();
    warmupThenLoad();
}

QCoro::Task<> ReviewEventsPageState::warmupThenLoad()
{
    // A user's reload while this runs takes over: it is a newer load.
    const auto ticket = beginLoad();
    if (apiClient()) {
        // Set during the wake request too, so the timer or a return to the foreground doesn't
        // start a load of its own meanwhile.
        m_inFlight = true;
        // The answer is not looked at: the load below runs whether or not the wake request
        // succeeded, and reports any failure itself.
        co_await send(ReviewLoader::wakeRequest());
    }
    if (ticket.current())
        startLoad(true, false);
}

// Clears what belonged to the old query: its error, its second-pass sign and the chosen motion
// hour. It loads nothing, so callers follow it with rebuild() and refresh().
void ReviewEventsPageState::resetForNewQuery()
{
    setErrorText({});
    m_syncing = false;
    m_selectedMotionHour = -1;
}

void ReviewEventsPageState::refresh(bool forceInitial, bool silent)
{
    startLoad(forceInitial, silent);
}

void ReviewEventsPageState::backgroundRefresh()
{
    // A load still within its time limits is never superseded by the timer: its answer, or its
    // failure, is what the page shows next.
    if (m_inFlight)
        return;
    refresh(false, true);
}

// Loads in one or two passes. A quick load, forced or because nothing has loaded yet, is followed
// by secondPass(); otherwise a single full pass does. A failed first load leaves m_loadedOnce
// false, so the next attempt is quick again. A silent full load changes nothing on screen until it
// is answered.
QCoro::Task<> ReviewEventsPageState::startLoad(bool forceInitial, bool silent)
{
    const auto ticket = beginLoad();
    m_inFlight = true;
    const bool quick = forceInitial || !m_loadedOnce;
    // A quiet retry after a failure keeps the error on screen until an answer replaces it.
    const bool keepShown = silent && !errorText().isEmpty();
    if (quick && !keepShown) {
        setLoading(true);
        m_refreshing = false;
        setErrorText({});
        rebuild();
    } else if (!silent) {
        m_refreshing = true;
        setErrorText({});
        rebuild();
    }
    // Copies, because the user can change m_query while the load is suspended, and both passes
    // must ask for the same thing.
    const ReviewQuery query = m_query;
    const QStringList cameras = motionCameraNames();
    auto result =
        co_await call(&ReviewLoader::load, query, cameras, quick ? ReviewLoader::kQuick : ReviewLoader::kFull);
    // A newer load has started and has set the flags for itself; clearing them here would make it
    // look finished.
    if (!ticket.current())
        co_return;
    if (!result) {
        // Having no client is a state of the app rather than a failed request, so its plain
        // message is shown and nothing is logged.
        const bool noServer = !apiClient();
        setErrorText(noServer ? result.error().message : result.error().toString());
        if (!noServer)
            Log::w(lcReview, QStringLiteral("[Review] load failed: ") + errorText());
        // m_loadedOnce and the lists are left alone: items from an earlier load stay on screen,
        // and the error takes over the body only when there is nothing to list.
        m_refreshing = m_syncing = m_inFlight = false;
        setLoading(false);
        rebuild();
        Q_EMIT settled();
        co_return;
    }
    applyLists(std::move(*result));
    m_loadedOnce = true;
    m_refreshing = false;
    setLoading(false);
    m_syncing = quick;
    // After a quick pass the load is only half done. Staying in flight keeps backgroundRefresh()
    // from making the ticket stale before the second pass is answered.
    m_inFlight = quick;
    // Has to come before rebuild(), which reads the error text to choose between Empty and Failed.
    setErrorText({});
    rebuild();
    Q_EMIT settled();
    if (quick)
        secondPass(ticket, query, cameras);
}

// Runs under the ticket of the first pass, so the two count as one load. The parameters are taken
// by value because the coroutine outlives the startLoad() call that started it.
QCoro::Task<> ReviewEventsPageState::secondPass(LoadTicket ticket, ReviewQuery query, QStringList cameras)
{
    auto result = co_await call(&ReviewLoader::load, query, cameras, ReviewLoader::kFull);
    if (!ticket.current())
        co_return;
    if (result) {
        applyLists(std::move(*result));
    } else {
        // The first pass's items stay, with the error beside them.
        setErrorText(result.error().toString());
        Log::w(lcReview, QStringLiteral("[Review] second pass failed: ") + errorText());
    }
    m_syncing = m_inFlight = false;
    rebuild();
    Q_EMIT settled();
}

// Shows given lists as if a load had just been answered, without a request. Marks made on this
// page are applied to them as well.
void ReviewEventsPageState::showLists(ReviewLoader::Lists lists)
{
    applyLists(std::move(lists));
    m_loadedOnce = true;
    m_refreshing = m_syncing = false;
    setLoading(false);
    rebuild();
}

// The one way new lists come in, so marks made here are put back each time. Tile refs from an
// earlier rebuild() point at old items after this, hence the rebuild that callers do next.
void ReviewEventsPageState::applyLists(ReviewLoader::Lists lists)
{
    m_eventItems = std::move(lists.events);
    m_reviewItems = std::move(lists.reviews);
    m_motionItems = std::move(lists.motion);
    keepMarkedHere();
}

// An answer may have been put together before a mark reached the server and would bring the item
// back as unreviewed. Ids marked on this page therefore win over the loaded state: hidden if
// reviewed items are hidden, else shown as reviewed.
void ReviewEventsPageState::keepMarkedHere()
{
    if (m_markedHere.isEmpty())
        return;
    if (!m_query.showReviewed) {
        m_reviewItems.removeIf([this](const ReviewItem &item) {
            return m_markedHere.contains(item.id);
        });
        return;
    }
    for (ReviewItem &item : m_reviewItems) {
        if (m_markedHere.contains(item.id))
            item.markReviewed();
    }
}

// Finds a tile by its flat position across all sections. With 3 columns and 7 tiles in the first
// section, index 4 is row 2, column 1, as row 0 is the header. An index out of range gives an
// empty tile.
ReviewTile ReviewEventsPageState::tileAt(int index) const
{
    const QString base = services() ? ReviewThumbCandidates::baseOf(services()) : QString();
    if (index < 0 || index >= m_tilePlaces.size())
        return {};
    const auto [row, column] = m_tilePlaces.at(index);
    return m_rows->rows().at(row).tiles.at(column).shown(base);
}

// Derives everything shown from the lists and the query: counts for all tabs, then ids, body and
// rows for the current one. It sends no request, so it can run after any change. The refs are
// pointers to items, so the lists must not change until the rows are built.
void ReviewEventsPageState::rebuild()
{
    const ReviewRange range = ReviewRules::rangeFor(m_query);
    ReviewItemRefs current;
    QList<MotionHourGroup> motionGroups;
    for (int tab = 0; tab < ReviewType::kCount; ++tab) {
        const auto type = static_cast<ReviewType::Value>(tab);
        const QList<ReviewItem> &source = type == ReviewType::Events ? m_eventItems
            : type == ReviewType::Motion                             ? m_motionItems
                                                                     : m_reviewItems;
        ReviewItemRefs items = ReviewRules::refsForTab(source, type, m_query, range);
        if (type == ReviewType::Motion) {
            m_motionCounts = ReviewRules::motionHourCounts(items);
            motionGroups = ReviewRules::motionHourGroups(items);
            // Motion counts the tiles that will be drawn, not the raw segments: two hours with 3
            // and 2 grouped items count as 5.
            int representatives = 0;
            for (const auto &group : std::as_const(motionGroups))
                representatives += static_cast<int>(group.items.size());
            m_counts[tab] = representatives;
        } else {
            m_counts[tab] = static_cast<int>(items.size());
        }
        if (type == m_type)
            current = std::move(items);
    }

    // Just the ids of review items on the current tab, since these are what setReviewsViewed is
    // sent. Motion has none to mark.
    m_visibleReviewIds.clear();
    if (m_type != ReviewType::Motion) {
        for (const ReviewItem *item : std::as_const(current)) {
            if (item->source == ReviewSource::Review && !item->id.isEmpty())
                m_visibleReviewIds << item->id;
        }
    }

    // The spinner is for the first load only. Later loads keep the list, and an error replaces the
    // body only if the current tab has no items.
    const bool empty = m_type == ReviewType::Motion ? motionGroups.isEmpty() : current.isEmpty();
    if (!m_loadedOnce && loading())
        m_body = Spinner;
    else if (empty)
        m_body = errorText().isEmpty() ? Empty : Failed;
    else
        m_body = m_type == ReviewType::Motion ? MotionOverview : HourList;

    const QString motionText = textFor("review.motion");
    const QString motionCountText = textFor("review.motionCount");
    // The time text and the covers wait until a row is drawn.
    const auto makeTile = [&](const ReviewItem &item, bool motion) {
        ReviewTile tile;
        tile.id = item.id;
        tile.source = static_cast<int>(item.source);
        tile.camera = item.camera;
        tile.title = item.camera;
        tile.motion = motion;
        tile.reviewed = item.reviewed;
        tile.start = item.start;
        tile.cover = ReviewThumbCandidates::partsOf(item);
        if (motion) {
            // Motion tiles are keyed by camera and start rather than by id. The key must stay the
            // same between rebuilds, since rows are matched by it.
            tile.key = QStringLiteral("motion_") + item.camera + QLatin1Char('_') + item.startText();
            // A group of 3 shows the count text with 3 filled in; a single segment shows the plain
            // motion text.
            const int count = item.motionGroupCount;
            tile.caption = count > 1 ? motionCountText.arg(count) : motionText;
        } else {
            tile.key = QStringLiteral("thumb_") + item.id;
            tile.caption = item.labels.isEmpty() ? QString() : item.labels.first();
        }
        return tile;
    };

    const int perRow = columns();
    m_columns = perRow;
    QList<ReviewRowsModel::Row> rows;
    m_tilePlaces.clear();
    m_shownStarts.clear();
    // Adds one header and then the tiles in rows of perRow. 7 items in 3 columns give a header and
    // rows of 3, 3 and 1, the last starting at item 6 with row number 2.
    const auto addSection = [&](int hour, const QString &subtitle, const ReviewItemRefs &items, bool motion) {
        rows << ReviewRowsModel::Row { ReviewRowsModel::Header,
            ReviewRules::fmtHourHeader(hour),
            subtitle,
            static_cast<int>(items.size()),
            hour,
            0,
            {} };
        for (qsizetype at = 0; at < items.size(); at += perRow) {
            const int inRow = static_cast<int>(std::min<qsizetype>(perRow, items.size() - at));
            ReviewRowsModel::Row row { ReviewRowsModel::Tiles, {}, {}, 0, hour, static_cast<int>(at / perRow), {} };
            row.tiles.reserve(inRow);
            for (int i = 0; i < inRow; ++i) {
                const ReviewItem &item = *items[at + i];
                row.tiles << makeTile(item, motion);
                // rows.size() is the index this row will get, which is right only because the row
                // is appended after its tiles are made.
                m_tilePlaces.append({ static_cast<int>(rows.size()), i });
                // The hour rail follows the hour list's tiles.
                if (!motion)
                    m_shownStarts << item.start.value_or(qQNaN());
            }
            rows << std::move(row);
        }
    };
    if (m_body == MotionOverview) {
        for (const MotionHourGroup &group : std::as_const(motionGroups)) {
            // These point into motionGroups, which lives until the end of rebuild(); addSection()
            // copies what it needs into tiles.
            ReviewItemRefs refs;
            for (const ReviewItem &item : group.items)
                refs << &item;
            addSection(group.hour.time().hour(),
                textFor("review.motionSubtitle").arg(group.cameraCount).arg(group.totalSegments),
                refs,
                true);
        }
    } else if (m_body == HourList) {
        const auto byHour = ReviewRules::hourBuckets(current);
        // Latest hour first, and hours without items get no header.
        for (int hour = 23; hour >= 0; --hour) {
            if (!byHour[static_cast<size_t>(hour)].isEmpty())
                addSection(hour, {}, byHour[static_cast<size_t>(hour)], false);
        }
    }
    // Rows change in place by key, so a silent refresh keeps the list's place and its pictures.
    m_rows->setBase(services() ? ReviewThumbCandidates::baseOf(services()) : QString());
    m_rows->setRows(std::move(rows));
    Q_EMIT changed();
}

// geometryChanged is needed because motion tiles have another aspect than the other tabs, even at
// the same width.
void ReviewEventsPageState::selectType(int type)
{
    // Also the chip already selected: a new query either way.
    m_type = ReviewType::fromInt(type);
    resetForNewQuery();
    rebuild();
    Q_EMIT geometryChanged();
    refresh();
}

void ReviewEventsPageState::prevDay()
{
    setDay(m_query.day.addDays(-1));
}

void ReviewEventsPageState::nextDay()
{
    setDay(m_query.day.addDays(1));
}

// An invalid date is ignored and the current query stays, with no reload.
void ReviewEventsPageState::setDay(QDate day)
{
    if (!day.isValid())
        return;
    m_query.day = day;
    resetForNewQuery();
    rebuild();
    refresh();
}

// Returns an empty string when the window is taken, else the text to show. Everything is checked
// before m_query is touched, so a refused window leaves the old one working. "08:00" with a blank
// end is stored as 08:00 to 23:59.
QString ReviewEventsPageState::setTimeWindow(const QString &from, const QString &to)
{
    const auto fromTime = parseTime(from);
    const auto toTime = parseTime(to);
    if ((!from.trimmed().isEmpty() && !fromTime) || (!to.trimmed().isEmpty() && !toTime))
        return textFor("review.windowBackwards");
    if (ReviewRules::windowIsBackwards(fromTime.value_or(QTime(0, 0)), toTime.value_or(QTime(23, 59))))
        return textFor("review.windowBackwards");
    m_query.from = fromTime ? fromTime : std::optional<QTime>(QTime(0, 0));
    m_query.to = toTime ? toTime : std::optional<QTime>(QTime(23, 59));
    resetForNewQuery();
    rebuild();
    refresh();
    return {};
}

// Removes both bounds, whereas setTimeWindow() with two blank texts stores the whole day as a
// window.
void ReviewEventsPageState::clearTimeWindow()
{
    m_query.from.reset();
    m_query.to.reset();
    resetForNewQuery();
    rebuild();
    refresh();
}

// Sets all three filters before the one reload, so no load runs with half of them changed.
void ReviewEventsPageState::applyFilters(const QStringList &cameras, const QStringList &labels, int type)
{
    m_query.cameras = distinct(cameras);
    m_query.labels = distinct(labels);
    m_type = ReviewType::fromInt(type);
    resetForNewQuery();
    rebuild();
    Q_EMIT geometryChanged();
    refresh();
}

// Resets cameras, labels and type. The day, the time window and the show-reviewed choice stay.
void ReviewEventsPageState::resetFilters()
{
    applyFilters({}, {}, ReviewType::Events);
}

// Saves the choice, which pageReady() reads back. The reload is needed because items marked while
// reviewed ones were hidden have been removed from m_reviewItems, and only a new answer can bring
// them back.
void ReviewEventsPageState::toggleShowReviewed()
{
    m_query.showReviewed = !m_query.showReviewed;
    if (auto *s = services())
        s->preferences()->set(ReviewPrefs::kShowReviewed, m_query.showReviewed);
    resetForNewQuery();
    rebuild();
    refresh();
}

// Starts over as a new query would, dropping the chosen motion hour; pullRefresh() keeps it.
void ReviewEventsPageState::refreshButton()
{
    resetForNewQuery();
    rebuild();
    refresh();
}

void ReviewEventsPageState::pullRefresh()
{
    refresh();
}

// -1 means no hour is chosen, and anything outside 0 to 23 becomes that, so 24 clears the choice.
void ReviewEventsPageState::jumpToMotionHour(int hour)
{
    m_selectedMotionHour = hour >= 0 && hour < 24 ? hour : -1;
    Q_EMIT changed();
}

// Does nothing while an earlier mark is running, so the same ids aren't sent twice.
void ReviewEventsPageState::markVisibleReviewed()
{
    if ((m_type != ReviewType::Alerts && m_type != ReviewType::Detections) || m_marking)
        return;
    const QStringList ids = m_visibleReviewIds;
    if (ids.isEmpty())
        return;
    runMark(ids);
}

// Takes the ids by value: a rebuild() during the request clears m_visibleReviewIds, and the result
// must apply to what was sent.
QCoro::Task<> ReviewEventsPageState::runMark(QStringList ids)
{
    const auto life = lifeTicket();
    // Checked before m_marking is set; returning after that would leave the flag on and block
    // later marks.
    if (!apiClient())
        co_return;
    m_marking = true;
    Q_EMIT changed();
    const auto result = co_await call(&FrigateApiClient::setReviewsViewed, ids);
    if (!life.current())
        co_return;
    if (result) {
        const QSet<QString> marked(ids.begin(), ids.end());
        // Remembered for keepMarkedHere(), as a load already under way may still answer with the
        // old state.
        m_markedHere.unite(marked);
        // Read after the wait, so the setting in force now decides, even if it was toggled during
        // the request.
        if (m_query.showReviewed) {
            for (ReviewItem &item : m_reviewItems) {
                if (marked.contains(item.id))
                    item.markReviewed();
            }
        } else {
            m_reviewItems.removeIf([&marked](const ReviewItem &item) {
                return marked.contains(item.id);
            });
        }
        showMessage(textFor("review.marked").arg(ids.size()));
    } else {
        showMessage(textFor("review.markFailed") + result.error().toString());
    }
    // Cleared before rebuild(), whose changed signal makes the page read it again.
    m_marking = false;
    rebuild();
    Q_EMIT settled();
}

// Applies a mark made elsewhere, without a request. An id that isn't in the list is neither shown
// nor remembered. On the Events tab the item stays in m_reviewItems, marked, until the next answer
// goes through keepMarkedHere().
void ReviewEventsPageState::setReviewedLocal(const QString &id)
{
    const QString wanted = id.trimmed();
    if (wanted.isEmpty())
        return;
    bool found = false;
    for (ReviewItem &item : m_reviewItems) {
        if (item.id == wanted) {
            item.markReviewed();
            found = true;
        }
    }
    if (!found)
        return;
    m_markedHere.insert(wanted);
    if (m_type != ReviewType::Events && !m_query.showReviewed) {
        m_reviewItems.removeIf([&wanted](const ReviewItem &item) {
            return item.id == wanted;
        });
    }
    rebuild();
}

// A motion tile opens playback of its camera, which needs the loaded camera entity and not just
// the name; until the cameras are loaded it ends in the "not found" message. The other sources
// open by id.
void ReviewEventsPageState::openTile(const ReviewTile &tile)
{
    const auto source = static_cast<ReviewSource>(tile.source);
    if (source == ReviewSource::Motion) {
        if (tile.camera.isEmpty())
            return;
        for (const auto &camera : loadedCameras()) {
            if (camera.name == tile.camera) {
                Q_EMIT openPlayback(camera);
                return;
            }
        }
        showMessage(textFor("review.cameraNotFound"));
        return;
    }
    if (tile.id.isEmpty())
        return;
    if (source == ReviewSource::Events)
        Q_EMIT openEvent(tile.id);
    else
        Q_EMIT openReview(tile.id);
}

// Motion tiles can't be deleted, nor can tiles without an id. The item handed on has only its id
// and source set, so runDelete() must not rely on other fields.
void ReviewEventsPageState::deleteTile(const ReviewTile &tile)
{
    ReviewItem item;
    item.id = tile.id;
    item.source = static_cast<ReviewSource>(tile.source);
    if (isTransientSource(item) || item.id.isEmpty())
        return;
    runDelete(item);
}

// Sends the delete and, if the first answer calls for it, a second request whose answer replaces
// the first. The item leaves the list only when deleteDone() accepts the final answer; otherwise
// the list stays and a message says why.
QCoro::Task<> ReviewEventsPageState::runDelete(ReviewItem item)
{
    const auto life = lifeTicket();
    if (!apiClient())
        co_return;
    const bool review = item.source == ReviewSource::Review;
    // Empty when no request can be made from the id; the user gets the invalid-id error and
    // nothing is sent.
    auto request = ReviewLoader::deleteRequest(item);
    if (!request) {
        showMessage(textFor("review.delete") + QStringLiteral(": ") + ApiRequests::invalidId({ item.id }).toString());
        Q_EMIT settled();
        co_return;
    }
    auto answer = co_await send(std::move(*request));
    // Checked after each wait, before any member is used, because the page may have ended
    // meanwhile.
    if (!life.current())
        co_return;
    if (answer) {
        if (auto older = ReviewLoader::olderDeleteRequest(item, *answer)) {
            answer = co_await send(std::move(*older));
            if (!life.current())
                co_return;
        }
    }
    const QString prefix = textFor("review.delete") + QStringLiteral(": ");
    if (!answer) {
        showMessage(prefix + answer.error().toString());
    } else if (ReviewLoader::deleteDone(item, *answer)) {
        // Ids are compared only within the list the item came from, so an event and a review with
        // equal ids don't affect each other.
        auto &list = review ? m_reviewItems : m_eventItems;
        list.removeIf([&item](const ReviewItem &other) {
            return other.id == item.id;
        });
        rebuild();
    } else {
        // The request was answered, but not with a success, so there is no error object and the
        // status is shown instead.
        showMessage(prefix + QStringLiteral("HTTP %1").arg(answer->status));
    }
    Q_EMIT settled();
}
