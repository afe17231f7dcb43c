// A busy day of the review list: the three answers (events, review items, motion per camera, from
// the fake server's generator) read, merged, sorted into tabs, grouped by hour and laid out as the
// list's rows and tiles, against a bare anchor that only reads the same answers into objects and
// sorts them by start time. The page state runs on a test world's services with a server, so that
// its tiles get their cover lists as in the product. Interleaved samples after a warm-up; min /
// median / max per side.
#include "revieweventspagestate.h"
#include "reviewitem.h"
#include "reviewloader.h"
#include "reviewroutes.h"
#include "testworld.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace
{
struct Spread {
    double min = 0, median = 0, max = 0;
};
Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return { v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back() };
}
QString show(const Spread &s)
{
    return QStringLiteral("%1 / %2 / %3").arg(s.min, 0, 'f', 2).arg(s.median, 0, 'f', 2).arg(s.max, 0, 'f', 2);
}

struct Answers {
    QJsonArray events;
    QJsonArray unreviewed;
    QJsonArray reviewed;
    QMap<QString, QJsonArray> motion;
};

/// The bare side: every object of every answer, sorted newest first by its start.
qsizetype bare(const Answers &a)
{
    std::vector<std::pair<double, QJsonObject>> all;
    const auto take = [&all](const QJsonArray &array) {
        for (const auto &v : array) {
            const QJsonObject o = v.toObject();
            all.emplace_back(o.value(QStringLiteral("start_time")).toDouble(), o);
        }
    };
    take(a.events);
    take(a.unreviewed);
    take(a.reviewed);
    for (const QJsonArray &m : a.motion)
        take(m);
    std::sort(all.begin(), all.end(), [](const auto &x, const auto &y) {
        return x.first > y.first;
    });
    return static_cast<qsizetype>(all.size());
}

// Rows a 1080-pixel-high list shows at once (headers and rows of tiles), with the view's cache.
constexpr int kFirstScreenRows = 8;

/// The page's side: the loader's readers and merges, then the page state's own rebuild (every tab's
/// items and counts, the motion groups, the shown tab's hour rows and tiles), then what the list
/// view reads for its first screen (the first rows' tiles, as it draws them).
int ours(const Answers &a, ReviewEventsPageState &state, double *rebuildMs)
{
    // One reader for the load's answers, as the loader does.
    ReviewReader reader;
    ReviewLoader::Lists lists;
    lists.events = reader.events(a.events);
    lists.reviews = ReviewRules::mergeReviewAnswers(reader.reviews(a.unreviewed), reader.reviews(a.reviewed));
    QList<QList<ReviewItem>> perCamera;
    for (auto it = a.motion.cbegin(); it != a.motion.cend(); ++it)
        perCamera << reader.motion(it.value(), it.key());
    lists.motion = ReviewRules::mergeMotion(std::move(perCamera), 0);
    QElapsedTimer rebuild;
    rebuild.start();
    state.showLists(std::move(lists));
    ReviewRowsModel *rows = state.rows();
    const int firstScreen = std::min(rows->rowCount(), kFirstScreenRows);
    for (int row = 0; row < firstScreen; ++row)
        rows->data(rows->index(row), ReviewRowsModel::TilesRole);
    *rebuildMs = double(rebuild.nsecsElapsed()) / 1e6;
    return state.tileCount();
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int samples = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 15;
    const int total = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 10000;
    const QStringList cameras { "front", "garage", "yard", "porch", "side", "drive", "gate", "back" };
    const auto day = FakeReviewDay::busyDay(QDate::currentDate(), cameras, total);
    Answers answers { day.events, {}, {}, day.motion };
    for (const auto &v : day.reviews)
        (v.toObject().value(QStringLiteral("has_been_reviewed")).toBool() ? answers.reviewed : answers.unreviewed) << v;
    qsizetype motion = 0;
    for (const QJsonArray &m : day.motion)
        motion += m.size();
    std::printf("items: %lld events, %lld review, %lld motion over %lld cameras\n",
        static_cast<long long>(day.events.size()),
        static_cast<long long>(day.reviews.size()),
        static_cast<long long>(motion),
        static_cast<long long>(cameras.size()));

    // A client for the cover lists' addresses; the fake server is not asked for anything here.
    TestWorld world;
    if (!world.start()) {
        std::printf("the test world did not start\n");
        return 1;
    }
    ReviewEventsPageState state;
    state.setServices(&world.services());
    state.setWindowWidth(1500);
    // Warm-up: both sides, every tab.
    for (int tab = 0; tab < 4; ++tab) {
        state.selectType(tab);
        bare(answers);
        double unused = 0;
        ours(answers, state, &unused);
    }
    const std::array<const char *, 4> tabNames { "Events", "Alerts", "Detections", "Motion" };
    std::vector<double> bareMs;
    std::vector<std::vector<double>> oursMs(4);
    std::vector<std::vector<double>> rebuildMs(4);
    std::array<int, 4> tiles {};
    std::array<qsizetype, 4> covers {}; // cover addresses of the shown tab's first tile
    QElapsedTimer clock;
    for (int i = 0; i < samples; ++i) {
        for (int tab = 0; tab < 4; ++tab) {
            state.selectType(tab);
            // Interleaved: the anchor, then the page, for each tab in turn.
            clock.start();
            bare(answers);
            bareMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            clock.start();
            double rebuilt = 0;
            tiles[tab] = ours(answers, state, &rebuilt);
            oursMs[tab].push_back(double(clock.nsecsElapsed()) / 1e6);
            covers[tab] = tiles[tab] > 0 ? state.tileAt(0).candidates.size() : 0;
            rebuildMs[tab].push_back(rebuilt);
        }
    }
    const auto anchor = spread(bareMs);
    std::printf("bare read + sort (ms, min / median / max): %s\n", qPrintable(show(anchor)));
    for (int tab = 0; tab < 4; ++tab) {
        const auto s = spread(oursMs[tab]);
        std::printf(
            "%-10s read + merge + tabs + rows (ms): %s, ratio %.2f; of which tabs + rows + first screen: %s; %d tiles, "
            "%lld cover addresses on the first\n",
            tabNames[tab],
            qPrintable(show(s)),
            s.median / anchor.median,
            qPrintable(show(spread(rebuildMs[tab]))),
            tiles[tab],
            static_cast<long long>(covers[tab]));
    }
    return 0;
}
