// A busy day of the review list: the three answers (events, review items, motion per camera, from
// the fake server's generator) decoded, read, merged, sorted into tabs, grouped by hour and laid
// out as the list's rows and tiles, against two bare anchors that read the same answers into
// objects and sort them by start time: one from the answers already parsed, one parsing them
// first. The page state runs on a test world's services with a server, so that
// its tiles get their cover lists as in the product. Interleaved samples after a warm-up; min /
// median / max per side.
#include "revieweventspagestate.h"
#include "reviewitem.h"
#include "reviewloader.h"
#include "reviewroutes.h"
#include "testworld.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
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

/// CPU time of the whole process (every thread), in ms.
double processCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Answers {
    QJsonArray events;
    QJsonArray unreviewed;
    QJsonArray reviewed;
    QMap<QString, QJsonArray> motion;
    // The same answers as the server sends them.
    QByteArray eventsBytes;
    QByteArray unreviewedBytes;
    QByteArray reviewedBytes;
    QMap<QString, QByteArray> motionBytes;
};

QByteArray bytesOf(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

/// The bare side: every object of every answer, sorted newest first by its start; with `parse`,
/// each answer parsed from its bytes first.
qsizetype bare(const Answers &a, bool parse)
{
    std::vector<std::pair<double, QJsonObject>> all;
    const auto take = [&all](const QJsonArray &array) {
        for (const auto &v : array) {
            const QJsonObject o = v.toObject();
            all.emplace_back(o.value(QStringLiteral("start_time")).toDouble(), o);
        }
    };
    if (parse) {
        for (const QByteArray *bytes : { &a.eventsBytes, &a.unreviewedBytes, &a.reviewedBytes })
            take(QJsonDocument::fromJson(*bytes).array());
        for (const QByteArray &m : a.motionBytes)
            take(QJsonDocument::fromJson(m).array());
    } else {
        take(a.events);
        take(a.unreviewed);
        take(a.reviewed);
        for (const QJsonArray &m : a.motion)
            take(m);
    }
    std::sort(all.begin(), all.end(), [](const auto &x, const auto &y) {
        return x.first > y.first;
    });
    return static_cast<qsizetype>(all.size());
}

// Rows a 1080-pixel-high list shows at once (headers and rows of tiles), with the view's cache.
constexpr int kFirstScreenRows = 8;

/// Where the page's side reads the answers.
enum class Reading {
    Workers, // the loader's way: each kind decoded and read on a worker thread
    CallingThread, // decoded and read on the calling thread with one reader (until December 2026)
};

HttpResult answerOf(const QByteArray &bytes)
{
    HttpResponse response;
    response.status = 200;
    response.raw = bytes;
    response.headers = { { "Content-Type", "application/json" } };
    return response;
}

ReviewLoader::Lists readLists(const Answers &a, Reading where)
{
    if (where == Reading::CallingThread) {
        // As the HTTP layer decoded every answer on arrival, then the loader read them.
        const auto decoded = [](const QByteArray &bytes) {
            return decodeBody(bytes, "application/json", HttpRequest::ResponseType::Json);
        };
        ReviewReader reader;
        ReviewLoader::Lists lists;
        lists.events = reader.events(decoded(a.eventsBytes));
        lists.reviews = ReviewRules::mergeReviewAnswers(reader.reviews(decoded(a.unreviewedBytes)),
            reader.reviews(decoded(a.reviewedBytes)));
        QList<QList<ReviewItem>> perCamera;
        for (auto it = a.motionBytes.cbegin(); it != a.motionBytes.cend(); ++it)
            perCamera << reader.motion(decoded(it.value()), it.key());
        lists.motion = ReviewRules::mergeMotion(std::move(perCamera), 0);
        return lists;
    }
    ReviewLoader::Answers answers;
    answers.events = answerOf(a.eventsBytes);
    answers.reviews = { answerOf(a.unreviewedBytes), answerOf(a.reviewedBytes) };
    QList<QPair<QString, HttpResult>> motion;
    for (auto it = a.motionBytes.cbegin(); it != a.motionBytes.cend(); ++it)
        motion.append({ it.key(), answerOf(it.value()) });
    answers.motion = std::move(motion);
    // Waited for without an event loop, so the page's own refresh stays out of the sample; the
    // loader awaits the same work with a coroutine. Nor does this thread run a waiting task itself
    // (as QFuture's own waits do): the loader's UI thread does not.
    ReviewLoader::Reading reading = ReviewLoader::startReading(std::move(answers));
    using Part = QFuture<ApiResult<QList<ReviewItem>>>;
    QSemaphore done;
    for (Part *part : { &reading.events, &reading.reviews, &reading.motion })
        part->then(QtFuture::Launch::Sync, [&done](const Part &) {
            done.release();
        });
    done.acquire(3);
    return { reading.events.takeResult().value(),
        reading.reviews.takeResult().value(),
        reading.motion.takeResult().value() };
}

/// The page's side: the loader's reading and merges, then the page state's own rebuild (every
/// tab's items and counts, the motion groups, the shown tab's hour rows and tiles), then what the
/// list view reads for its first screen (the first rows' tiles, as it draws them).
int ours(const Answers &a, ReviewEventsPageState &state, Reading where, double *rebuildMs)
{
    ReviewLoader::Lists lists = readLists(a, where);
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
    Answers answers;
    answers.events = day.events;
    answers.motion = day.motion;
    for (const auto &v : day.reviews)
        (v.toObject().value(QStringLiteral("has_been_reviewed")).toBool() ? answers.reviewed : answers.unreviewed) << v;
    answers.eventsBytes = bytesOf(answers.events);
    answers.unreviewedBytes = bytesOf(answers.unreviewed);
    answers.reviewedBytes = bytesOf(answers.reviewed);
    for (auto it = answers.motion.cbegin(); it != answers.motion.cend(); ++it)
        answers.motionBytes.insert(it.key(), bytesOf(it.value()));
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
        bare(answers, false);
        bare(answers, true);
        double unused = 0;
        ours(answers, state, Reading::Workers, &unused);
        ours(answers, state, Reading::CallingThread, &unused);
    }
    const std::array<const char *, 4> tabNames { "Events", "Alerts", "Detections", "Motion" };
    // Read + sort, then parse + read + sort.
    std::array<std::vector<double>, 2> bareMs;
    std::array<std::vector<double>, 2> bareCpu;
    // By tab, then by where the answers are read.
    struct Side {
        std::vector<double> ms, cpu, rebuildMs;
    };
    std::array<std::array<Side, 2>, 4> sides;
    std::array<int, 4> tiles {};
    std::array<qsizetype, 4> covers {}; // cover addresses of the shown tab's first tile
    QElapsedTimer clock;
    for (int i = 0; i < samples; ++i) {
        for (int tab = 0; tab < 4; ++tab) {
            state.selectType(tab);
            // Interleaved: the anchors, then the page, for each tab in turn.
            double cpu = 0;
            for (int parse = 0; parse < 2; ++parse) {
                cpu = processCpuMs();
                clock.start();
                bare(answers, parse == 1);
                bareMs[parse].push_back(double(clock.nsecsElapsed()) / 1e6);
                bareCpu[parse].push_back(processCpuMs() - cpu);
            }
            // The two ways of reading take turns going first.
            for (int k = 0; k < 2; ++k) {
                const int where = (k + i) % 2;
                Side &side = sides[tab][where];
                cpu = processCpuMs();
                clock.start();
                double rebuilt = 0;
                tiles[tab] = ours(answers, state, static_cast<Reading>(where), &rebuilt);
                side.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
                side.cpu.push_back(processCpuMs() - cpu);
                side.rebuildMs.push_back(rebuilt);
            }
            covers[tab] = tiles[tab] > 0 ? state.tileAt(0).candidates.size() : 0;
        }
    }
    const std::array<Spread, 2> anchor { spread(bareMs[0]), spread(bareMs[1]) };
    const std::array<Spread, 2> anchorCpu { spread(bareCpu[0]), spread(bareCpu[1]) };
    std::printf("bare read + sort (ms, min / median / max): %s; CPU of all threads %s\n",
        qPrintable(show(anchor[0])),
        qPrintable(show(anchorCpu[0])));
    std::printf("bare parse + read + sort: %s; CPU of all threads %s\n",
        qPrintable(show(anchor[1])),
        qPrintable(show(anchorCpu[1])));
    const std::array<const char *, 2> readNames { "on workers", "on the calling thread" };
    for (int tab = 0; tab < 4; ++tab) {
        std::printf("%s: %d tiles, %lld cover addresses on the first\n",
            tabNames[tab],
            tiles[tab],
            static_cast<long long>(covers[tab]));
        for (int where = 0; where < 2; ++where) {
            const Side &side = sides[tab][where];
            const auto s = spread(side.ms);
            const auto c = spread(side.cpu);
            std::printf("  %-21s decode + read + merge + tabs + rows (ms): %s, ratio %.2f to read + sort, %.2f to "
                        "parse + read + sort; CPU of all threads %s, ratio %.2f and %.2f; of which tabs + rows + "
                        "first screen: %s\n",
                readNames[where],
                qPrintable(show(s)),
                s.median / anchor[0].median,
                s.median / anchor[1].median,
                qPrintable(show(c)),
                c.median / anchorCpu[0].median,
                c.median / anchorCpu[1].median,
                qPrintable(show(spread(side.rebuildMs))));
        }
    }
    return 0;
}
