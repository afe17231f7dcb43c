// The exports list, its caches and the export request against the fake server: rules, requests,
// files and bad answers.
#include "exportcaches.h"
#include "exportcreatedialogstate.h"
#include "exportplayerpagestate.h"
#include "exportrecords.h"
#include "exportroutes.h"
#include "exportspagestate.h"
#include "exportstate.h"
#include "faultroutes.h"
#include "imagecache.h"
#include "medianetwork.h"
#include "pathsegment.h"
#include "testworld.h"
#include "videodownload.h"
#include "waits.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Keys are inserted in the order given, so a repeated key keeps its last value. An empty list
// gives an empty object, which the tests use as a record without fields.
QJsonObject rec(std::initializer_list<QPair<QString, QJsonValue>> pairs)
{
    QJsonObject o;
    for (const auto &p : pairs)
        o.insert(p.first, p.second);
    return o;
}

// A complete one-minute export ending at date: with date 100 it runs from 40 to 100. An empty name
// falls back to the id, so titles() can be compared with ids. The id goes into video_path as it
// is, so a slash or space in it also appears there, unencoded.
QJsonObject exportOf(const QString &id, const QString &camera, double date, const QString &name = {})
{
    return rec({ { QStringLiteral("id"), id },
        { QStringLiteral("camera"), camera },
        { QStringLiteral("name"), name.isEmpty() ? id : name },
        { QStringLiteral("date"), date },
        { QStringLiteral("start_time"), date - 60 },
        { QStringLiteral("end_time"), date },
        { QStringLiteral("video_path"), QStringLiteral("/media/frigate/exports/%1.mp4").arg(id) } });
}

// Titles come in the order shown, so one comparison covers filtering, sorting and local names
// together.
QStringList titles(const ExportsPageState &state)
{
    QStringList out;
    for (const auto &row : state.rows()->rows())
        out << row.title;
    return out;
}

// A finished answer as Qt hands it over, for what only its headers decide.
class AnsweredReply : public QNetworkReply
{
public:
    // The setters used here are protected in QNetworkReply, so a subclass is needed to build a
    // reply without a network. The status goes in as the attribute Qt uses for it, and headers are
    // stored raw, exactly as the test wrote them.
    AnsweredReply(const QByteArray &verb, int status, const QList<QPair<QByteArray, QByteArray>> &headers)
    {
        QNetworkRequest request;
        request.setAttribute(QNetworkRequest::CustomVerbAttribute, verb);
        setRequest(request);
        // Any verb other than HEAD is reported as a GET operation.
        setOperation(verb == "HEAD" ? QNetworkAccessManager::HeadOperation : QNetworkAccessManager::GetOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        for (const auto &[name, value] : headers)
            setRawHeader(name, value);
        open(QIODevice::ReadOnly);
    }
    // Pure virtual in QNetworkReply, so it has to exist; nothing is in flight that could be
    // stopped.
    void abort() override { }

protected:
    // There is no body to read. Tests pass the number of received bytes separately.
    qint64 readData(char *, qint64) override { return -1; }
};

// Runs the event loop until the future finishes, so that network replies and coroutines can make
// progress on this same thread. After the scaled 30 seconds it gives up and returns a default T,
// which for QString is an empty string.
template<typename T>
T await(QFuture<T> future)
{
    (void)QTest::qWaitFor(
        [&future] {
            return future.isFinished();
        },
        scaledMs(30000));
    // result() blocks on an unfinished future, and blocking here would also stop the event loop
    // that has to finish it, so it is called only once the future is done.
    return future.isFinished() ? future.result() : T();
}

// Clears the pictures and the cached videos under both the data and the cache location. A folder
// that does not exist is no error for removeRecursively.
void wipeCaches()
{
    for (auto location : { QStandardPaths::AppDataLocation, QStandardPaths::CacheLocation }) {
        QDir(QStandardPaths::writableLocation(location) + QStringLiteral("/export_thumbs")).removeRecursively();
        QDir(QStandardPaths::writableLocation(location) + QStringLiteral("/export_cache")).removeRecursively();
    }
}

/// A world whose export loads end before it goes: a page's look-ahead outlives the page, and a
/// load left running would write into the next test's folders.
class ExportWorld : public TestWorld
{
public:
    ExportWorld()
    {
        // Every server here is local: a warm-up left waiting on it ends by its own limit well
        // within the wait below.
        warmup()->setLimits({ 8000, 8000 });
    }
    // Runs before the TestWorld destructor, so the server and services still exist while the event
    // loop turns and the remaining downloads end.
    ~ExportWorld()
    {
        const bool ended = QTest::qWaitFor(
            [this] {
                return warmup()->downloadsRunning() == 0;
            },
            scaledMs(30000));
        // A load that outlasts the wait gives a warning in the log and does not fail the test.
        if (!ended)
            qWarning("export loads still running as the world goes");
    }
    // Both accessors look the object up through this world's services, so a test reaches the same
    // cache and warm-up that a page given these services uses.
    ImageCache *pictures() { return ImageCache::of(&services()); }
    ExportPlaybackWarmup *warmup() { return ExportState::of(&services())->warmup(); }
};
} // namespace

// Some tests call the record and path helpers directly; the others build a world, script the fake
// server's answers, drive a page or dialog state and wait for its signal. They then compare what
// the page shows with what the server was asked. Paired _data functions supply rows of input and
// expected result. Pages are given their services before anything else, and logged requests are
// cleared where earlier ones would spoil a count.
class TestExports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row finds
    // files that an earlier one left on disk.
    void init() { wipeCaches(); }

    void rowTexts_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<bool>("hasTime");
        // The times are passed as JSON values so that a row can give numbers or text.
        const auto dur = [](QJsonValue s, QJsonValue e) {
            return rec({ { QStringLiteral("id"), QStringLiteral("a") },
                { QStringLiteral("start_time"), s },
                { QStringLiteral("end_time"), e } });
        };
        // 4725 - 1000 = 3725 s, which is 1 h, 2 min and 5 s.
        QTest::newRow("3725 s") << dur(1000, 4725) << "a"
                                << "01:02:05" << true;
        // Below one hour the hours field is left out.
        QTest::newRow("59 s") << dur(1000, 1059) << "a"
                              << "00:59" << true;
        // A zero length is a valid duration and is shown, unlike the empty text for an unknown
        // one.
        QTest::newRow("equal") << dur(1000, 1000) << "a"
                               << "00:00" << true;
        // Numeric text counts as a number: 1100 - 1000 = 100 s, or 1 min 40 s.
        QTest::newRow("text times") << dur(QStringLiteral("1000"), QStringLiteral("1100")) << "a"
                                    << "01:40" << true;
        // A negative length gives no duration, but the times themselves are still shown.
        QTest::newRow("end before start") << dur(2000, 1000) << "a"
                                          << "" << true;
        // A start of 0 does not count as a time, so neither a duration nor a time line appears,
        // although the end is usable.
        QTest::newRow("non-positive") << dur(0, 1000) << "a"
                                      << "" << false;
        // The start is 1 because 0 would not count as a time. 360001 - 1 = 360000 s, exactly 100
        // hours: hours neither roll over into days nor get cut to two digits.
        QTest::newRow("100 hours") << dur(1, 360001) << "a"
                                   << "100:00:00" << true;
        // With neither name nor id, the fixed word is the last fallback.
        QTest::newRow("no name, no id") << rec({}) << "export"
                                        << "" << false;
        // A name that is present but empty wins over the id: the title is empty, not "x".
        QTest::newRow("empty name") << rec(
            { { QStringLiteral("name"), QString() }, { QStringLiteral("id"), QStringLiteral("x") } })
                                    << ""
                                    << "" << false;
        QTest::newRow("number name") << rec({ { QStringLiteral("name"), 42 } }) << "42"
                                     << "" << false;
        // A date alone is enough for a time line, but a duration needs both a start and an end.
        QTest::newRow("only date") << rec(
            { { QStringLiteral("id"), QStringLiteral("d") }, { QStringLiteral("date"), 1700000000 } })
                                   << "d"
                                   << "" << true;
    }
    void rowTexts()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, title);
        QFETCH(QString, duration);
        QFETCH(bool, hasTime);
        // The override map is empty here, so the title comes from the record alone.
        QCOMPARE(ExportRecords::displayName(record, {}), title);
        const auto d = ExportRecords::durationOf(record);
        // A missing duration is turned into an empty string, which is how the data rows write
        // "none".
        QCOMPARE(d ? ExportRecords::fmtDuration(*d) : QString(), duration);
        // Only the presence of a time line is compared, not its text.
        QCOMPARE(!ExportRecords::timeLine(record).isEmpty(), hasTime);
        // When the record has a start and a valid duration, the line shows both ends joined by an
        // arrow.
        if (record.contains(QStringLiteral("start_time")) && d)
            QVERIFY(ExportRecords::timeLine(record).contains(QStringLiteral("  \u2192  ")));
    }

    // The sort numbers are SortMode values: 0 newest, 1 oldest, 2 name A-Z, 3 name Z-A. The
    // expected letters are the names of the four records built in the test.
    void filterAndSort_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("expected");
        // Sort keys are C 300, B 250, A 200 and F 0. A has no date, so its start_time of 200
        // stands in for it.
        QTest::newRow("newest: date before start_time") << ""
                                                        << "" << 0 << QStringList { "C", "B", "A", "F" };
        QTest::newRow("oldest") << ""
                                << "" << 1 << QStringList { "F", "A", "B", "C" };
        QTest::newRow("name A-Z, case-sensitive") << ""
                                                  << "" << 2 << QStringList { "A", "B", "C", "F" };
        QTest::newRow("name Z-A") << ""
                                  << "" << 3 << QStringList { "F", "C", "B", "A" };
        // The camera filter narrows the list before the order is applied: only A and C are on
        // front_door, and C is newer.
        QTest::newRow("camera exact") << "front_door"
                                      << "" << 0 << QStringList { "C", "A" };
        // The query matches inside the camera name whatever the case, so FRONT finds front_door.
        QTest::newRow("search camera, any case") << ""
                                                 << "FRONT" << 0 << QStringList { "C", "A" };
        // Only B has a file path, and the query is a part of that path.
        QTest::newRow("search path") << ""
                                     << "clip_b" << 0 << QStringList { "B" };
        QTest::newRow("local name not searched") << ""
                                                 << "Local" << 0 << QStringList {};
    }
    void filterAndSort()
    {
        QFETCH(QString, camera);
        QFETCH(QString, query);
        QFETCH(int, sort);
        QFETCH(QStringList, expected);
        const QList<QJsonObject> items {
            rec({ { QStringLiteral("id"), QStringLiteral("a") },
                { QStringLiteral("name"), QStringLiteral("A") },
                { QStringLiteral("camera"), QStringLiteral("front_door") },
                { QStringLiteral("start_time"), 200 } }),
            rec({ { QStringLiteral("id"), QStringLiteral("b") },
                { QStringLiteral("name"), QStringLiteral("B") },
                { QStringLiteral("camera"), QStringLiteral("yard") },
                { QStringLiteral("video"), QStringLiteral("/x/clip_b.mp4") },
                { QStringLiteral("date"), 250 } }),
            rec({ { QStringLiteral("id"), QStringLiteral("c") },
                { QStringLiteral("name"), QStringLiteral("C") },
                { QStringLiteral("camera"), QStringLiteral("front_door") },
                { QStringLiteral("date"), 300 } }),
            // A fractional text date sorts as 0.
            rec({ { QStringLiteral("id"), QStringLiteral("f") },
                { QStringLiteral("name"), QStringLiteral("F") },
                { QStringLiteral("date"), QStringLiteral("400.5") } }),
        };
        // A blank override is ignored, so record "a" keeps the title A. The second override names
        // an id that is not in the list and must not add a row.
        const QMap<QString, QString> overrides { { QStringLiteral("a"), QStringLiteral("  ") },
            { QStringLiteral("zz"), QStringLiteral("Local") } };
        QStringList got;
        // Titles are read through the same overrides that were given to the filter, as the page
        // would show them.
        for (const auto &r : ExportRecords::filtered(items, camera, query, ExportRecords::SortMode(sort), overrides))
            got << ExportRecords::displayName(r, overrides);
        QCOMPARE(got, expected);
        // front_door is used by two records but offered once, and F, which has no camera, adds no
        // blank entry.
        QCOMPARE(ExportRecords::cameraOptions(items), (QStringList { "front_door", "yard" }));
    }

    void safeNamesAndThumbPaths()
    {
        // Encoded, so two ids never share a file.
        QCOMPARE(PathSegment::fileName(QStringLiteral("abc-1")), QStringLiteral("abc-1"));
        // Replacing both characters by one placeholder would give these two ids the same file.
        QVERIFY(PathSegment::fileName(QStringLiteral("a/b")) != PathSegment::fileName(QStringLiteral("a:b")));
        QVERIFY(PathSegment::fileName(QStringLiteral("a_b")) != PathSegment::fileName(QStringLiteral("a/b")));
        // "a/b" is written as a_2Fb, so an id that already reads a_2Fb must have its own
        // underscore encoded to stay apart.
        QVERIFY(PathSegment::fileName(QStringLiteral("a_2Fb")) != PathSegment::fileName(QStringLiteral("a/b")));
        // With neither slash nor dot in the result, an id cannot lead out of the cache folder or
        // give the file another extension.
        QVERIFY(!PathSegment::fileName(QStringLiteral("../x")).contains(QLatin1Char('/')));
        QVERIFY(!PathSegment::fileName(QStringLiteral("../x")).contains(QLatin1Char('.')));
        // A long id (a 200-character camera name in it) still names a file the system accepts, and
        // two ids that differ only at the end do not share it.
        const QString longId = QStringLiteral("1718000000.5-") + QString(200, u'é');
        // Each é takes two UTF-8 bytes and becomes _C3_A9, six characters. The 200 of them alone
        // would need 1200 characters, far above the limit of 160, so the name has to be shortened.
        const QString longName = PathSegment::fileName(longId);
        QVERIFY(longName.size() <= 160);
        // The ids differ only in their last character, which plain cutting would drop, so the
        // shortened name has to depend on the whole id.
        QVERIFY(longName != PathSegment::fileName(longId + u'x'));
        // The start of the id stays recognisable: the dot becomes _2E and the hyphen is kept.
        QVERIFY(longName.startsWith(QStringLiteral("1718000000_2E5-_C3_A9")));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("exp_") + longName + QStringLiteral(".png")));
        // Creating a file with the cache's prefix and extension checks the length against the real
        // file system, not just against the number above.
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));

        // Whatever stands before /clips/ is dropped, a relative path gets a leading slash, a full
        // address is kept, and blanks give an empty path.
        const QList<QPair<QString, QString>> paths {
            { "/media/frigate/clips/export/x.jpg", "/clips/export/x.jpg" },
            { "/var/lib/data/clips/export/x.jpg", "/clips/export/x.jpg" },
            { "clips/export/x.jpg", "/clips/export/x.jpg" },
            { "https://h/a.webp", "https://h/a.webp" },
            { "  ", "" },
        };
        for (const auto &p : paths)
            QCOMPARE(ExportRecords::toHttpThumbPath(p.first), p.second);

        const auto c = ExportRecords::thumbCandidates(rec({ { QStringLiteral("id"), QStringLiteral("front_abc") },
            { QStringLiteral("name"), QStringLiteral("Front") },
            { QStringLiteral("thumb_path"), QStringLiteral("/media/frigate/clips/export/front_abc.webp") } }));
        QCOMPARE(c.size(), 24);
        // The given path is tried first under the other picture formats, then in its own webp
        // form. The id leads to the same /clips/export/ addresses, so the name's first address
        // follows directly at index 4.
        QCOMPARE(c.mid(0, 5),
            (QStringList { "/clips/export/front_abc.jpg",
                "/clips/export/front_abc.jpeg",
                "/clips/export/front_abc.png",
                "/clips/export/front_abc.webp",
                "/clips/export/Front.webp" }));
        // The API routes come after the four addresses of the path and the four of the name.
        QCOMPARE(c.at(8), QStringLiteral("/api/export/front_abc/thumbnail.jpg"));
        QCOMPARE(c.last(), QStringLiteral("/exports/front_abc/thumbnail.png"));
        // An upper-case .WEBP counts; a blank thumb_path stops the search.
        QCOMPARE(ExportRecords::thumbCandidates(
                     rec({ { QStringLiteral("thumb_path"), QStringLiteral("https://h/A.WEBP") } })),
            (QStringList { "https://h/A.jpg", "https://h/A.jpeg", "https://h/A.png", "https://h/A.WEBP" }));
        QVERIFY(ExportRecords::thumbCandidates(rec({ { QStringLiteral("thumb_path"), QStringLiteral(" ") },
                                                   { QStringLiteral("thumbnail_path"), QStringLiteral("/t.jpg") } }))
                    .isEmpty());
    }

    void playbackCandidates()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        const auto client = w.client();
        // Candidates are absolute addresses, and the fake server's base differs from run to run,
        // so expected values are built from it.
        const QString base = w.server.baseUrl().toString();
        const auto urls = [](const QList<ExportRecords::PlaybackCandidate> &list) {
            QStringList out;
            for (const auto &c : list)
                out << c.url;
            return out;
        };
        // Without any record fields the id alone yields eight guesses: four routes with .mp4
        // added, then four with the bare id. The order matters because players and downloads try
        // the candidates from the front.
        QCOMPARE(urls(ExportRecords::playbackCandidates(client.get(), QStringLiteral("x1"), {})),
            (QStringList { base + "/exports/x1.mp4",
                base + "/api/exports/x1.mp4",
                base + "/export/x1.mp4",
                base + "/api/export/x1.mp4",
                base + "/api/export/x1",
                base + "/api/exports/x1",
                base + "/export/x1",
                base + "/exports/x1" }));
        // An id that already ends in .mp4 leaves only half of the eight guesses.
        QCOMPARE(ExportRecords::playbackCandidates(client.get(), QStringLiteral("x1.mp4"), {}).size(), 4);

        const auto fromPath = ExportRecords::playbackCandidates(client.get(),
            QStringLiteral("e"),
            rec({ { QStringLiteral("video_path"), QStringLiteral("/media/frigate/exports/clip.mp4") } }));
        // The storage prefix /media/frigate is dropped, and the rest is the path on the server. An
        // address known from the record comes before those guessed from the id.
        QCOMPARE(fromPath.first().url, base + "/exports/clip.mp4");
        QCOMPARE(fromPath.first().label, QStringLiteral("Export file"));
        // An address must not be listed twice, or a failed one would be tried again.
        QCOMPARE(urls(fromPath).count(base + "/exports/clip.mp4"), 1);

        // This record has no time fields, so the range has to be read from the two stamps in its
        // name.
        const auto ranged = ExportRecords::playbackCandidates(client.get(),
            QStringLiteral("e"),
            rec({ { QStringLiteral("camera"), QStringLiteral("front") },
                { QStringLiteral("name"), QStringLiteral("front_20240101_100000-20240101_101000") } }));
        // With a camera and a range, the recording itself is preferred, then the preview, then the
        // HLS stream.
        QCOMPARE(ranged.at(0).label, QStringLiteral("Recording clip"));
        QCOMPARE(ranged.at(1).label, QStringLiteral("Preview clip"));
        QCOMPARE(ranged.at(2).label, QStringLiteral("HLS"));
        // The stamp is read as local time: 20240101_100000 is 10:00 in the zone of the machine
        // running the test, so the expected seconds are computed the same way.
        const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(10, 0)).toSecsSinceEpoch();
        QVERIFY(ranged.at(0).url.contains(QString::number(start)));
        // Without a camera no recording candidates.
        QCOMPARE(ExportRecords::playbackCandidates(client.get(),
                     QStringLiteral("e"),
                     rec({ { QStringLiteral("name"), QStringLiteral("20240101_100000-20240101_101000") } }))
                     .first()
                     .label,
            QStringLiteral("Exports file"));

        // Builds the candidates for a record that has nothing but a url and returns the first one,
        // which must be that url.
        const auto direct = [&](const QString &url) {
            return ExportRecords::playbackCandidates(client.get(),
                QStringLiteral("e"),
                rec({ { QStringLiteral("url"), url } }))
                .first();
        };
        QCOMPARE(direct(QStringLiteral("https://cdn.example/v.mp4")).url, QStringLiteral("https://cdn.example/v.mp4"));
        QCOMPARE(direct(QStringLiteral("/x/v.mp4")).url, base + "/x/v.mp4");
        QCOMPARE(direct(QStringLiteral("/x/v.mp4")).label, QStringLiteral("Direct url"));
        // No base: relative stays relative.
        QCOMPARE(ExportRecords::absoluteOn(QString(), QStringLiteral("/a")), QStringLiteral("/a"));
        // The path is appended to the base. Resolving it by URL rules would lose "/base", because
        // a path starting with a slash replaces the whole path.
        QCOMPARE(ExportRecords::absoluteOn(QStringLiteral("http://h:1/base"), QStringLiteral("/a")),
            QStringLiteral("http://h:1/base/a"));
    }

    // Ids and names from the server stay inside their own path segment; "." and ".." are refused.
    void oddIdsStayInTheirSegment()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        const auto client = w.client();
        const QString base = w.server.baseUrl().toString();
        // Each id has something with a meaning in a URL: # starts a fragment, ? a query, / a new
        // segment, .. climbs a level, and % starts an escape.
        for (const QString &id : { QStringLiteral("Front #2"),
                 QStringLiteral("a?b"),
                 QStringLiteral("../api/config"),
                 QStringLiteral(".."),
                 QStringLiteral("50%") }) {
            const QJsonObject record = rec({ { QStringLiteral("id"), id },
                { QStringLiteral("name"), id },
                { QStringLiteral("video_path"), QStringLiteral("/media/frigate/exports/") + id + ".mp4" } });
            QStringList urls;
            for (const auto &c : ExportRecords::playbackCandidates(client.get(), id, record))
                urls << c.url;
            // Thumbnail candidates are paths only, so the base is added to check them in the same
            // way as the playback addresses.
            for (const QString &p : ExportRecords::thumbCandidates(record))
                urls << base + p;
            // Without at least one address the loop below would pass without checking anything.
            QVERIFY(!urls.isEmpty());
            for (const QString &url : std::as_const(urls)) {
                const QUrl u(url);
                // An unencoded # or ? would show up here, since QUrl would move the rest of the id
                // into the fragment or query.
                QVERIFY2(u.isValid() && !u.hasFragment() && !u.hasQuery(), qPrintable(id + " -> " + url));
                QVERIFY2(u.path(QUrl::FullyEncoded).startsWith(QLatin1Char('/')), qPrintable(url));
                // The path is split while still encoded, so an encoded slash stays inside its
                // segment. Each segment is then decoded, which also catches dots written as
                // escapes. The id "../api/config" passes because it is one segment whose decoded
                // text is more than "..".
                for (const QString &segment : u.path(QUrl::FullyEncoded).split(QLatin1Char('/'))) {
                    const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
                    QVERIFY2(decoded != QLatin1String("..") && decoded != QLatin1String("."), qPrintable(url));
                }
            }
        }
        const auto first = ExportRecords::playbackCandidates(client.get(), QStringLiteral("Front #2"), {});
        // The space becomes %20 and the # becomes %23, so "Front #2" reads Front%20%232.
        QCOMPARE(first.first().url, base + "/exports/Front%20%232.mp4");
        QCOMPARE(first.last().url, base + "/exports/Front%20%232");
        QCOMPARE(ExportRecords::thumbCandidates(rec({ { QStringLiteral("id"), QStringLiteral("a?b") } })).first(),
            QStringLiteral("/clips/export/a%3Fb.webp"));
        // A path from the record is treated as plain text and encoded too, not taken as a
        // ready-made URL.
        QCOMPARE(ExportRecords::playbackCandidates(client.get(),
                     QStringLiteral("e"),
                     rec({ { QStringLiteral("video_path"), QStringLiteral("/media/frigate/exports/Front #2.mp4") } }))
                     .first()
                     .url,
            base + "/exports/Front%20%232.mp4");
    }

    // Deleting or renaming an id that cannot stand in a path sends nothing and says so.
    void unusableIdsSendNothing()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        // Both ids are listed by the server like ordinary exports, so the page has real rows to
        // act on.
        FakeExports::of(w.server)->setExports({ exportOf(QStringLiteral(".."), QStringLiteral("front_door"), 100),
            exportOf(QStringLiteral("."), QStringLiteral("garage"), 50) });
        ExportsPageState state;
        state.setServices(&w.services());
        QSignalSpy done(&state, &ExportsPageState::refreshFinished);
        state.refresh(true);
        QVERIFY(done.wait(scaledMs(5000)));
        QCOMPARE(state.rows()->rowCount(), 2);
        // From here on the log holds only what the deletes, the rename and the refreshes after
        // them send.
        w.server.clearRequests();
        QSignalSpy messages(&state, &ExportsPageState::message);
        state.deleteExport(QStringLiteral(".."));
        state.deleteExport(QStringLiteral("."));
        state.renameExport(QStringLiteral(".."), QStringLiteral("New name"));
        // Two deletes and one rename give one message each.
        QTRY_COMPARE(messages.size(), 3);
        QVERIFY(messages.at(0).first().toString().startsWith(QStringLiteral("Delete failed: ")));
        QVERIFY(messages.at(2).first().toString().startsWith(QStringLiteral("Rename failed: ")));
        QVERIFY(done.wait(scaledMs(5000))); // the rename's refresh
        // Both rows are still there: a delete that could not be sent must not cost the user the
        // row.
        QCOMPARE(state.rows()->rowCount(), 2);
        // Refreshes are allowed to send GET. A DELETE or PATCH here would mean that a dot id had
        // been put into a path.
        for (const FakeRequest &r : w.server.requests())
            QVERIFY2(r.method == "GET", qPrintable(QString::fromLatin1(r.method) + " " + r.rawPath));
    }

    void directUrlCredentialsOnlyOnTheServersHost()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        // Logging in first gives the client something to attach; without it the check for the own
        // host could not succeed.
        QCoro::waitFor(w.client()->ensureLoggedIn());
        const auto own =
            ExportPlaybackWarmup::playbackHeaders(w.client().get(), w.url(QStringLiteral("/exports/a.mp4")));
        // Either form of credential is accepted, since which one is used depends on the client.
        QVERIFY(own.contains(QStringLiteral("Cookie")) || own.contains(QStringLiteral("Authorization")));
        // An export record may hold a full address on any host. The login must not travel there,
        // but the plain Accept header still does.
        const auto other =
            ExportPlaybackWarmup::playbackHeaders(w.client().get(), QStringLiteral("http://10.9.9.9/a.mp4"));
        QVERIFY(!other.contains(QStringLiteral("Cookie")));
        QVERIFY(!other.contains(QStringLiteral("Authorization")));
        QCOMPARE(other.value(QStringLiteral("Accept")), QStringLiteral("*/*"));
    }

    // The last two columns are the number of rows shown and whether the page has to report an
    // error. An empty list and a failed load both show 0 rows, so the second column is what tells
    // them apart.
    void listAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("failed");
        // A 404 on the list route is read as "no exports", so it gives an empty list without an
        // error.
        QTest::newRow("404 with an object")
            << QByteArray(R"({"success":false})") << QByteArray("application/json") << 404 << 0 << false;
        // A portal's page, garbage or a refusal with 200 or 403 is no empty list.
        QTest::newRow("HTML") << QByteArray("<html><body>hi</body></html>") << QByteArray("text/html") << 200 << 0
                              << true;
        QTest::newRow("garbage") << QByteArray("\x01{[garbage") << QByteArray("application/json") << 200 << 0 << true;
        QTest::newRow("an object without a list")
            << QByteArray(R"({"detail":"hi"})") << QByteArray("application/json") << 200 << 0 << true;
        QTest::newRow("refused") << QByteArray(R"({"detail":"hi"})") << QByteArray("application/json") << 403 << 0
                                 << true;
        // The number, the text and the null are dropped without spoiling the rest: one object
        // remains, so one row.
        QTest::newRow("non-objects skipped")
            << QByteArray(R"([1,"x",null,{"id":"ok"}])") << QByteArray("application/json") << 200 << 1 << false;
        // The list may also come inside an object under "exports".
        QTest::newRow("wrapped") << QByteArray(R"({"exports":[{"id":"a"},{"id":"b"}]})")
                                 << QByteArray("application/json") << 200 << 2 << false;
    }
    void listAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(int, status);
        QFETCH(int, rows);
        QFETCH(bool, failed);
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        // Only this list address is scripted, so the answer under test is the one the page gets
        // first.
        w.server.script("GET", QStringLiteral("/api/exports"), FakeResponse::bytes(body, type, status));
        ExportsPageState state;
        state.setServices(&w.services());
        QSignalSpy done(&state, &ExportsPageState::refreshFinished);
        state.refresh(false);
        QVERIFY(done.wait(scaledMs(5000)));
        QCOMPARE(state.rows()->rowCount(), rows);
        if (failed) {
            QVERIFY(!state.errorText().isEmpty());
            // A short text: none of the answer's bytes.
            QVERIFY2(!state.errorText().contains("hi") && !state.errorText().contains("garbage"),
                qPrintable(state.errorText()));
        } else {
            QCOMPARE(state.errorText(), QString());
        }
        // None of these answers makes the page go on to the second list address; even a 403 or 404
        // is final.
        QCOMPARE(w.server.count(QStringLiteral("/exports")), 0);
        // The list shared between pages has to agree with the rows shown, also when a failure
        // leaves both empty.
        QCOMPARE(ExportState::of(&w.services())->lastItems().size(), rows);
    }

    void failedRefreshKeepsRowsAndShowsTheError()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        FakeExports::of(w.server)->setExports({ exportOf(QStringLiteral("a"), QStringLiteral("front_door"), 100) });
        ExportsPageState state;
        state.setServices(&w.services());
        QSignalSpy done(&state, &ExportsPageState::refreshFinished);
        state.refresh(false);
        QVERIFY(done.wait(scaledMs(5000)));
        QCOMPARE(state.rows()->rowCount(), 1);
        // Both list addresses fail, so trying the second one cannot rescue the refresh.
        w.server.script("GET", QStringLiteral("/api/exports"), FakeResponse::text("down", 500));
        w.server.script("GET", QStringLiteral("/exports"), FakeResponse::text("down", 503));
        state.refresh(false);
        QVERIFY(done.wait(scaledMs(5000)));
        QVERIFY(!state.errorText().isEmpty());
        // The error is shown beside the rows of the last good load, not in place of them.
        QCOMPARE(state.rows()->rowCount(), 1);
        // A new page shows the kept list at once.
        ExportsPageState next;
        // There is no refresh on this page: setServices alone fills it from the list kept in the
        // shared ExportState.
        next.setServices(&w.services());
        QCOMPARE(next.rows()->rowCount(), 1);
    }

    void renameSendsPatchAndKeepsTheLocalName()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        // The slash and the space make the id one that has to be encoded to fit into a single path
        // segment.
        FakeExports::of(w.server)->setExports(
            { exportOf(QStringLiteral("cam/1 a"), QStringLiteral("front_door"), 100, QStringLiteral("Old")) });
        ExportsPageState state;
        state.setServices(&w.services());
        QSignalSpy done(&state, &ExportsPageState::refreshFinished);
        state.refresh(true);
        QVERIFY(done.wait(scaledMs(5000)));

        // The current name or blanks send nothing.
        state.renameExport(QStringLiteral("cam/1 a"), QStringLiteral("Old"));
        state.renameExport(QStringLiteral("cam/1 a"), QStringLiteral("   "));
        // Work that was queued gets its turn before the count, so a PATCH on its way out would be
        // noticed.
        QVERIFY(runQueuedWork());
        QCOMPARE(w.server.requestsTo(QStringLiteral("/api/export/cam/1 a/rename"), "PATCH").size(), 0);

        state.renameExport(QStringLiteral("cam/1 a"), QStringLiteral(" Garden walk "));
        // The name is trimmed and shown at once, before the server has answered.
        QCOMPARE(titles(state), QStringList { "Garden walk" });
        // A successful rename ends with a refresh, and that is what this waits for.
        QVERIFY(done.wait(scaledMs(5000)));
        // Requests are looked up by the decoded path, so the raw path is checked separately: the
        // slash must be %2F and the space %20.
        const auto patches = w.server.requestsTo(QStringLiteral("/api/export/cam/1 a/rename"), "PATCH");
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.first().rawPath, QStringLiteral("/api/export/cam%2F1%20a/rename"));
        QCOMPARE(patches.first().json().toObject().value(QStringLiteral("name")).toString(),
            QStringLiteral("Garden walk"));
        // Local names are stored as one JSON text in the settings, keyed by the plain id and not
        // by its encoded form.
        const auto stored =
            QJsonDocument::fromJson(QSettings(w.settingsFile(), QSettings::IniFormat)
                                        .value(QString::fromLatin1(ExportsPageState::kOverridesKey.name))
                                        .toString()
                                        .toUtf8());
        QCOMPARE(stored.object().value(QStringLiteral("cam/1 a")).toString(), QStringLiteral("Garden walk"));
        // The repeated refreshes belong to deletes; a rename does not start them.
        QVERIFY(!state.bursting());

        // A refused rename keeps the local name and says so.
        w.server.script("PATCH", QStringLiteral("/api/export/cam/1 a/rename"), FakeResponse::json(QJsonObject {}, 403));
        QSignalSpy messages(&state, &ExportsPageState::message);
        state.renameExport(QStringLiteral("cam/1 a"), QStringLiteral("Newer"));
        QVERIFY(messages.wait(scaledMs(5000)));
        QVERIFY(messages.first().first().toString().startsWith(QStringLiteral("Rename failed: ")));
        // The message tells the user that the new name exists only on this side.
        QVERIFY(messages.first().first().toString().endsWith(QStringLiteral(" (using local name only)")));
        QCOMPARE(titles(state), QStringList { "Newer" });
    }

    // A row names its picture by the trimmed id and lists where to look for it; a record without
    // an id has no picture to look for.
    void rowsNameTheirThumbnails()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        // The key is removed altogether, so the record has no id rather than an empty one.
        QJsonObject blank = exportOf(QString(), QStringLiteral("garage"), 50, QStringLiteral("Blank"));
        blank.remove(QStringLiteral("id"));
        FakeExports::of(w.server)->setExports(
            { exportOf(QStringLiteral(" abc "), QStringLiteral("front_door"), 100, QStringLiteral("Abc")), blank });
        ExportsPageState state;
        state.setServices(&w.services());
        QSignalSpy done(&state, &ExportsPageState::refreshFinished);
        state.refresh(true);
        QVERIFY(done.wait(scaledMs(5000)));
        const auto rows = state.rows()->rows();
        QCOMPARE(rows.size(), 2);
        // Newest first puts "Abc" with date 100 ahead of "Blank" with 50. The key is trimmed, so
        // it has no surrounding spaces although the record's id does.
        QCOMPARE(rows.at(0).thumbKey, QStringLiteral("abc"));
        QCOMPARE(rows.at(0).thumbCandidates.value(0), QStringLiteral("/clips/export/abc.webp"));
        QCOMPARE(rows.at(1).thumbKey, QString());
        QCOMPARE(rows.at(1).thumbCandidates, QStringList());
        // The cache file is named after the row's key with the prefix exp_, so row and cache have
        // to use the same trimmed id.
        QVERIFY(w.pictures()->fileFor(ImageCache::Exports, rows.at(0).thumbKey).endsWith("/export_thumbs/exp_abc.png"));
    }

    void deleteSendsDeleteEvictsAndPollsTenTimes()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        FakeExports::of(w.server)->setExports({ exportOf(QStringLiteral("a b"), QStringLiteral("front_door"), 100),
            exportOf(QStringLiteral("keep"), QStringLiteral("garage"), 50) });
        ExportsPageState state;
        state.setServices(&w.services());
        // A short interval lets the whole series of ticks end well within the wait below.
        state.setBurstIntervalMs(30);
        QSignalSpy done(&state, &ExportsPageState::refreshFinished);
        state.refresh(true);
        QVERIFY(done.wait(scaledMs(5000)));
        // This fills the cache in memory; the files on disk are made separately below, so that the
        // eviction is checked in both places.
        w.pictures()->remember(ImageCache::Exports,
            QStringLiteral("a b"),
            QImage::fromData(FakeExports::picture("PNG")));
        // Its picture, and one an older version left in another format.
        const QString pngFile = w.pictures()->fileFor(ImageCache::Exports, QStringLiteral("a b"));
        // The space in the id is written as _20 in file names.
        const QString webpFile = QFileInfo(pngFile).path() + "/exp_a_20b.webp";
        // The temporary QFile closes at the end of the statement and leaves an empty file, which
        // is enough to see whether it gets deleted.
        QVERIFY(QFile(pngFile).open(QIODevice::WriteOnly));
        QVERIFY(QFile(webpFile).open(QIODevice::WriteOnly));
        // Drops the first refresh from the log, so the list requests counted below all come after
        // the delete.
        w.server.clearRequests();

        state.deleteExport(QStringLiteral("a b"));
        QCOMPARE(titles(state), QStringList { "keep" }); // at once
        // Both conditions are needed: not bursting is also true before the series starts, and the
        // tick count shows that it ran to its end.
        QTRY_VERIFY_WITH_TIMEOUT(!state.bursting() && state.burstTicks() == ExportsPageState::kBurstTicks,
            scaledMs(10000));
        // The refresh after the delete, then the ticks' (a tick skips while one is still out).
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), scaledMs(5000));
        const int lists = w.server.count(QStringLiteral("/api/exports"), "GET");
        // At least the refresh after the delete and one tick must have asked. At most it is that
        // refresh plus one request per tick.
        QVERIFY2(lists >= 2 && lists <= 1 + ExportsPageState::kBurstTicks, qPrintable(QString::number(lists)));
        const auto deletes = w.server.requestsTo(QStringLiteral("/api/export/a b"), "DELETE");
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes.first().rawPath, QStringLiteral("/api/export/a%20b"));
        // The picture has to leave memory and disk, or a later export with the same id would be
        // shown with the old one.
        QVERIFY(!w.pictures()->recall(ImageCache::Exports, QStringLiteral("a b")));
        QVERIFY(!QFile::exists(pngFile));
        QVERIFY(!QFile::exists(webpFile));
        QCOMPARE(titles(state), QStringList { "keep" });
    }

    // A refusal brings the row back, while a 404 means that the export no longer exists, which is
    // what the user wanted.
    void refusedDeleteRestoresTheRow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("gone");
        QTest::newRow("403") << 403 << false;
        QTest::newRow("401") << 401 << false;
        QTest::newRow("404 means gone") << 404 << true;
    }
    void refusedDeleteRestoresTheRow()
    {
        QFETCH(int, status);
        QFETCH(bool, gone);
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        FakeExports::of(w.server)->setExports({ exportOf(QStringLiteral("a"), QStringLiteral("front_door"), 100) });
        ExportsPageState state;
        state.setServices(&w.services());
        QSignalSpy done(&state, &ExportsPageState::refreshFinished);
        state.refresh(true);
        QVERIFY(done.wait(scaledMs(5000)));
        w.server.script("DELETE",
            QStringLiteral("/api/export/a"),
            FakeResponse::json(QJsonObject { { "message", "nope" } }, status));
        // The scripted 404 does not change the fake server's list, so the list is emptied by hand
        // to agree with it. Otherwise the following refresh would still list the export.
        if (gone)
            FakeExports::of(w.server)->setExports({});
        QSignalSpy messages(&state, &ExportsPageState::message);
        state.deleteExport(QStringLiteral("a"));
        // The row goes before the answer arrives, whatever that answer will be.
        QCOMPARE(state.rows()->rowCount(), 0);
        if (gone) {
            QVERIFY(done.wait(scaledMs(5000)));
            QCOMPARE(state.rows()->rowCount(), 0);
            // A 404 counts as success, so the user is told nothing.
            QCOMPARE(messages.size(), 0);
        } else {
            QVERIFY(messages.wait(scaledMs(5000)));
            QVERIFY(messages.first().first().toString().startsWith(QStringLiteral("Delete failed: ")));
            QCOMPARE(state.rows()->rowCount(), 1);
            // The shared list gets the export back too; otherwise the next page would open without
            // it.
            QCOMPARE(ExportState::of(&w.services())->lastItems().size(), 1);
        }
    }

    void anOlderRefreshCannotBringADeletedRowBack()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        FakeExports::of(w.server)->setExports({ exportOf(QStringLiteral("a"), QStringLiteral("front_door"), 100),
            exportOf(QStringLiteral("b"), QStringLiteral("front_door"), 90) });
        ExportsPageState state;
        state.setServices(&w.services());
        // A minute between ticks keeps them out of this test, so the number of finished refreshes
        // can be counted exactly.
        state.setBurstIntervalMs(60000);
        QSignalSpy done(&state, &ExportsPageState::refreshFinished);
        state.refresh(true);
        QVERIFY(done.wait(scaledMs(5000)));
        // A slow list answer that still lists "a", started before the delete.
        const QJsonArray stale { exportOf(QStringLiteral("a"), QStringLiteral("front_door"), 100),
            exportOf(QStringLiteral("b"), QStringLiteral("front_door"), 90) };
        w.server.script("GET", QStringLiteral("/api/exports"), FakeResponse::json(stale).withDelay(600), 1);
        state.refresh(true);
        // The delete must not start until the server has received the slow request, or the answer
        // would not be older than the delete. The count is 2 because the first refresh is in the
        // log as well.
        QTRY_COMPARE(w.server.count(QStringLiteral("/api/exports"), "GET"), 2);
        state.deleteExport(QStringLiteral("a"));
        // Three refreshes finish: the first load, the slow one and the one that follows the
        // delete.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 3, scaledMs(5000));
        // The row could also return a little later, so the count has to stay at 1 for a while and
        // not just be 1 once.
        QVERIFY(staysFalse(
            [&] {
                return state.rows()->rowCount() != 1;
            },
            scaledMs(800)));
        QCOMPARE(titles(state), QStringList { "b" });
    }

    void cameraFilterSurvivesARefresh()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        FakeExports::of(w.server)->setExports({ exportOf(QStringLiteral("a"), QStringLiteral("front_door"), 100),
            exportOf(QStringLiteral("b"), QStringLiteral("garage"), 90) });
        ExportsPageState state;
        state.setServices(&w.services());
        QSignalSpy done(&state, &ExportsPageState::refreshFinished);
        state.refresh(true);
        QVERIFY(done.wait(scaledMs(5000)));
        // The choices come from the loaded exports, so a camera can be chosen only after the first
        // load.
        QCOMPARE(state.cameraOptions(), (QStringList { "front_door", "garage" }));
        state.chooseCamera(QStringLiteral("garage"));
        QCOMPARE(titles(state), QStringList { "b" });
        FakeExports::of(w.server)->setExports({ exportOf(QStringLiteral("a"), QStringLiteral("front_door"), 100),
            exportOf(QStringLiteral("c"), QStringLiteral("garage"), 95),
            exportOf(QStringLiteral("b"), QStringLiteral("garage"), 90) });
        state.refresh(true);
        QVERIFY(done.wait(scaledMs(5000)));
        // The new export c has date 95 and b has 90, so c comes first; "a" stays hidden by the
        // filter although it is the newest.
        QCOMPARE(titles(state), (QStringList { "c", "b" }));
        QCOMPARE(state.camera(), QStringLiteral("garage"));
        FakeExports::of(w.server)->setExports({ exportOf(QStringLiteral("a"), QStringLiteral("front_door"), 100) });
        state.refresh(true);
        QVERIFY(done.wait(scaledMs(5000)));
        // The server still has an export, but on another camera. The page is empty because the
        // filter stays in force instead of falling back to all cameras.
        QVERIFY(state.empty());
    }

    // Local names kept by an earlier run under the same account, as that run stored them (the JSON
    // text, a name that is not text included), are shown from the start.
    void storedNamesOfThisAccountAreShown()
    {
        TestWorld w;
        w.withLogin();
        QVERIFY(w.start());
        FakeExports::of(w.server)->setExports({ exportOf(QStringLiteral("a"), QStringLiteral("front_door"), 200),
            exportOf(QStringLiteral("b"), QStringLiteral("front_door"), 100) });
        const FrigateServerConfig c = w.client()->config();
        {
            // The block ends the QSettings object, which writes its values out before the page
            // reads them.
            QSettings stored(w.settingsFile(), QSettings::IniFormat);
            // The account is stored as both base addresses and the user name joined by bars, with
            // an empty name if there is no user. It has to match exactly, or the names would count
            // as those of another account.
            stored.setValue(QStringLiteral("exports.account"),
                c.httpBase + QLatin1Char('|') + c.httpsBase + QLatin1Char('|') + c.username.value_or(QString()));
            stored.setValue(QStringLiteral("exports.name_overrides"), QStringLiteral(R"({"a":"Mine","b":7})"));
        }
        ExportsPageState state;
        state.setServices(&w.services());
        QSignalSpy done(&state, &ExportsPageState::refreshFinished);
        // start() loads the list by itself, so no refresh is requested here.
        state.start();
        QVERIFY(done.wait(scaledMs(5000)));
        // Date 200 comes before 100. The stored number 7 is shown as the text "7".
        QCOMPARE(titles(state), (QStringList { "Mine", "7" }));
    }

    void anotherAccountForgetsThePreviousOnesExports()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        FakeExports::of(w.server)->setExports({ exportOf(QStringLiteral("a"), QStringLiteral("front_door"), 100) });
        {
            // The first page is gone before the account changes, so whatever the second page shows
            // can only come from the shared state or the settings.
            ExportsPageState state;
            state.setServices(&w.services());
            QSignalSpy done(&state, &ExportsPageState::refreshFinished);
            state.refresh(true);
            QVERIFY(done.wait(scaledMs(5000)));
            state.renameExport(QStringLiteral("a"), QStringLiteral("Mine"));
        }
        w.pictures()->remember(ImageCache::Exports, QStringLiteral("a"), QImage::fromData(FakeExports::picture("PNG")));
        QCOMPARE(ExportState::of(&w.services())->lastItems().size(), 1);
        auto other = w.config();
        // The server stays the same; a different user name alone makes it another account.
        other.username = QStringLiteral("someone");
        QVERIFY(w.useConfig(other));
        ExportsPageState state;
        state.setServices(&w.services());
        // Nothing is refreshed here, so the new page must start without the earlier account's
        // rows, even for a moment.
        QCOMPARE(state.rows()->rowCount(), 0);
        QCOMPARE(ExportState::of(&w.services())->lastItems().size(), 0);
        QVERIFY(!w.pictures()->recall(ImageCache::Exports, QStringLiteral("a")));
        // The stored names are removed along with their key, so they cannot turn up again after a
        // restart either.
        QVERIFY(!QSettings(w.settingsFile(), QSettings::IniFormat)
                     .contains(QString::fromLatin1(ExportsPageState::kOverridesKey.name)));
    }

    void warmupSharesOneDownloadAndCachesOnlyVideo()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        FakeExports::of(w.server)->setExports({ exportOf(QStringLiteral("v1"), QStringLiteral("front_door"), 100) });
        // The fake server must have a real video to send, since an empty one could not be cached.
        QVERIFY(!FakeExports::of(w.server)->mp4().isEmpty());
        const QJsonObject record = exportOf(QStringLiteral("v1"), QStringLiteral("front_door"), 100);
        auto a = w.warmup()->prewarm(w.client(), QStringLiteral("v1"), record, {});
        // The second request comes while the first is still running and has to join it. Both
        // futures then give the same file, and the server sees a single GET.
        auto b = w.warmup()->prewarm(w.client(), QStringLiteral("v1"), record, {});
        const QString file = await(a);
        QCOMPARE(await(b), file);
        QVERIFY(file.endsWith(QStringLiteral(".mp4")));
        QCOMPARE(w.server.count(QStringLiteral("/exports/v1.mp4")), 1);
        // The finished file can be found by the id alone, without the record or the client.
        QCOMPARE(ExportPlaybackWarmup::getCachedFileIfExists(QStringLiteral("v1")), std::optional<QString>(file));

        // A several-KB 404 page, then an HTML 200 page: neither is cached, no .tmp is left.
        const QByteArray page = "<html><body>" + QByteArray(6000, 'x') + "</body></html>";
        // The path in the record makes /exports/h.mp4 the first address and /api/exports/h.mp4 a
        // later one, so the download meets the 404 page before the page with status 200.
        const QJsonObject other =
            rec({ { QStringLiteral("video_path"), QStringLiteral("/media/frigate/exports/h.mp4") } });
        w.server.script("GET", QStringLiteral("/exports/h.mp4"), FakeResponse::html(page, 404));
        w.server.script("GET", QStringLiteral("/api/exports/h.mp4"), FakeResponse::html(page, 200));
        // An empty path is how the warm-up says that no address gave a video.
        QCOMPARE(await(w.warmup()->prewarm(w.client(), QStringLiteral("h"), other, {})), QString());
        // Proves that the page with status 200 was really fetched and then turned down, not just
        // never asked for.
        QVERIFY(w.server.count(QStringLiteral("/api/exports/h.mp4")) >= 1);
        // The folder holds the first video and nothing else, so both a cached page and a temporary
        // file would show up here.
        QCOMPARE(QDir(*ExportPlaybackWarmup::cacheDir()).entryList(QDir::Files),
            QStringList { QFileInfo(file).fileName() });
    }

    void brokenDownloadsCacheNothing()
    {
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        const QByteArray mp4 = FakeExports::of(w.server)->mp4();
        // The broken answers send the first 4096 bytes, which is a partial video only if the whole
        // one is longer.
        QVERIFY(mp4.size() > 4096);
        // A stalled answer never ends by itself, so a limit of 1.5 seconds keeps the test short.
        w.warmup()->setLimits({ 1500, 1500 });
        // Cut: the connection drops after part of the announced video.
        FakeFaults::cutShort(w.server,
            "GET",
            QStringLiteral("/exports/cut.mp4"),
            mp4.left(4096),
            mp4.size(),
            "video/mp4");
        // Stalled: the headers and a first part arrive, then nothing.
        w.server.streamRoute("GET",
            QStringLiteral("/exports/stall.mp4"),
            [mp4](const FakeRequest &, QTcpSocket *socket) {
                // The headers announce the full size but only 4096 bytes follow, and the
                // connection is left open. The client sees no error and has to give up by its own
                // time limit.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: "
                    + QByteArray::number(mp4.size()) + "\r\n\r\n" + mp4.left(4096));
            });
        for (const QString id : { QStringLiteral("cut"), QStringLiteral("stall") }) {
            // Only the broken address is offered: the record names the file, the fallbacks 404.
            w.server.script("GET",
                QStringLiteral("/api/exports/%1.mp4").arg(id),
                FakeResponse::html("<html></html>", 404));
            w.server.script("GET",
                QStringLiteral("/exports/%1.mp4.mp4").arg(id),
                FakeResponse::html("<html></html>", 404));
            const QJsonObject record = rec({ { QStringLiteral("id"), id },
                { QStringLiteral("video_path"), QStringLiteral("/media/frigate/exports/%1.mp4").arg(id) } });
            QCOMPARE(await(w.warmup()->prewarm(w.client(), id, record, {})), QString());
            // Makes sure that the empty result comes from the broken answer and not from an
            // address that was never tried.
            QVERIFY2(w.server.count(QStringLiteral("/exports/%1.mp4").arg(id)) >= 1, qPrintable(id));
            QVERIFY(!ExportPlaybackWarmup::getCachedFileIfExists(id).has_value());
        }
        // Neither broken download may leave its temporary file behind.
        QCOMPARE(QDir(*ExportPlaybackWarmup::cacheDir()).entryList(QDir::Files), QStringList());
    }

    // A save the server answers badly leaves nothing under the chosen name: no part of a video,
    // no error page, no temporary file beside it; a file the user chose to replace stays as it was.
    void failedSavesLeaveTheChosenNameAlone_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("why");
        QTest::newRow("cut mid-video") << "cut" << QByteArray() << "";
        // Status 200 does not make an answer a video; the save has to look at what was sent.
        QTest::newRow("html 200 over an old file") << "html" << QByteArray("old video") << "the answer is not a video";
        // The type and the bytes are those of a good video, so only the status can give the
        // failure away.
        QTest::newRow("500 with a video type") << "error" << QByteArray() << "HTTP 500";
        QTest::newRow("stalled") << "stall" << QByteArray() << "the server stopped sending";
        // The one row that succeeds, showing that an old file is replaced when the new video is
        // complete.
        QTest::newRow("whole video") << "good" << QByteArray("old video") << "";
    }
    void failedSavesLeaveTheChosenNameAlone()
    {
        QFETCH(QString, route);
        QFETCH(QByteArray, before);
        QFETCH(QString, why);
        ExportWorld w;
        w.withLogin();
        QVERIFY(w.start());
        // The login is done beforehand, so the save itself is the only thing under test below.
        QCoro::waitFor(w.client()->ensureLoggedIn());
        const QByteArray mp4 = FakeExports::of(w.server)->mp4();
        QVERIFY(mp4.size() > 4096);
        const QString path = QStringLiteral("/exports/") + route + QStringLiteral(".mp4");
        if (route == QLatin1String("cut"))
            FakeFaults::cutShort(w.server, "GET", path, mp4.left(4096), mp4.size(), "video/mp4");
        else if (route == QLatin1String("html"))
            w.server.script("GET", path, FakeResponse::html("<html><body>proxy error</body></html>"));
        else if (route == QLatin1String("error"))
            w.server.script("GET", path, FakeResponse::bytes(mp4, "video/mp4", 500));
        else if (route == QLatin1String("stall"))
            w.server.streamRoute("GET", path, [mp4](const FakeRequest &, QTcpSocket *socket) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: "
                    + QByteArray::number(mp4.size()) + "\r\n\r\n" + mp4.left(4096));
            });
        else
            w.server.script("GET", path, FakeResponse::bytes(mp4, "video/mp4"));

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("chosen.mp4"));
        {
            // The file exists in every row, even if empty, so a failed save has to tell a reserved
            // name from a file with content.
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly)); // empty, as a reserved name is
            f.write(before);
        }
        QObject owner;
        VideoDownload::Options options;
        // The limit runs on silence, so the stalled row ends after about 1.5 seconds.
        options.idleLimitMs = 1500;
        // The result is empty on success and otherwise holds the reason as text.
        const auto failure = QCoro::waitFor(
            VideoDownload::saveTo(w.client().get(), w.server.baseUrl().toString() + path, target, &owner, options));
        QDir files(dir.path());
        if (route == QLatin1String("good")) {
            QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
            QFile saved(target);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), mp4);
            // Hidden files are listed too, so a temporary file with a leading dot would not be
            // overlooked.
            QCOMPARE(files.entryList(QDir::Files | QDir::Hidden), QStringList { "chosen.mp4" });
            return;
        }
        QVERIFY(failure);
        if (!why.isEmpty())
            QCOMPARE(*failure, why);
        // The empty file only reserved the name, so a failed save removes it. A file with content
        // is the user's own and must keep its bytes.
        if (before.isEmpty()) {
            QCOMPARE(files.entryList(QDir::Files | QDir::Hidden), QStringList());
        } else {
            QFile kept(target);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), before);
            QCOMPARE(files.entryList(QDir::Files | QDir::Hidden), QStringList { "chosen.mp4" });
        }
    }

    // Qt now and then finishes an answer whose server hung up mid-body without an error, so the
    // announced length is what tells a cut-off save (or API answer) from a whole one.
    void fewerBytesThanAnnouncedEndedEarly_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("length");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<bool>("early");
        // 4096 of the announced 5000 bytes arrived, so the answer was cut.
        QTest::newRow("cut") << QByteArray("GET") << 200 << QByteArray("5000") << QByteArray() << qint64(4096) << true;
        QTest::newRow("whole") << QByteArray("GET") << 200 << QByteArray("5000") << QByteArray() << qint64(5000)
                               << false;
        // Without an announced length there is nothing to compare with, so the answer counts as
        // complete.
        QTest::newRow("no length") << QByteArray("GET") << 200 << QByteArray() << QByteArray() << qint64(10) << false;
        // Qt joins repeated headers with a comma. The last value belongs to the final answer: 100
        // bytes are fewer than 544. Going by the leading 0 would call this one whole.
        QTest::newRow("after a redirect")
            << QByteArray("GET") << 200 << QByteArray("0, 544") << QByteArray() << qint64(100) << true;
        // The announced length is that of the packed body while the received bytes are counted
        // after unpacking, so the two cannot be compared.
        QTest::newRow("unpacked body") << QByteArray("GET") << 200 << QByteArray("5000") << QByteArray("gzip")
                                       << qint64(10) << false;
        // An answer to HEAD announces the length a GET would have but has no body, so 0 bytes are
        // complete.
        QTest::newRow("head") << QByteArray("HEAD") << 200 << QByteArray("5000") << QByteArray() << qint64(0) << false;
        // A 304 has no body either, whatever length it announces.
        QTest::newRow("not modified") << QByteArray("GET") << 304 << QByteArray("5000") << QByteArray() << qint64(0)
                                      << false;
        // The rule does not depend on success: an error page with 12 of 900 bytes was cut as well.
        QTest::newRow("error page cut") << QByteArray("GET") << 500 << QByteArray("900") << QByteArray() << qint64(12)
                                        << true;
    }
    void fewerBytesThanAnnouncedEndedEarly()
    {
        QFETCH(QByteArray, verb);
        QFETCH(int, status);
        QFETCH(QByteArray, length);
        QFETCH(QByteArray, encoding);
        QFETCH(qint64, received);
        QFETCH(bool, early);
        QList<QPair<QByteArray, QByteArray>> headers;
        // An empty column means that the header is absent, which is not the same as a header with
        // an empty value.
        if (!length.isEmpty())
            headers.append({ "Content-Length", length });
        if (!encoding.isEmpty())
            headers.append({ "Content-Encoding", encoding });
        const AnsweredReply reply(verb, status, headers);
        QCOMPARE(MediaNetwork::endedEarly(&reply, received), early);
    }

    void staleTemporariesGoAtStart()
    {
        const QString cache = *ExportPlaybackWarmup::cacheDir();
        const QStringList stale { cache + "/a.tmp", cache + "/b.tmp" };
        // Shares its base name with one of the temporaries, so it shows that files are picked by
        // their extension.
        const QStringList kept { cache + "/a.mp4" };
        for (const QString &f : stale + kept)
            QVERIFY(QFile(f).open(QIODevice::WriteOnly));
        ExportPlaybackWarmup::removeStaleTemporaries();
        for (const QString &f : stale)
            QVERIFY2(!QFile::exists(f), qPrintable(f));
        for (const QString &f : kept)
            QVERIFY2(QFile::exists(f), qPrintable(f));
    }

    // The rows give the dialog's choices and the source and range that the server has to receive.
    void exportRequest_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withRecordings");
        QTest::addColumn<QString>("sentSource");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        // The time at confirmation, in the local zone. The dialog is opened a minute and a half
        // earlier, at 10:00:30.
        const qint64 at1002 = QDateTime(QDate(2025, 1, 31), QTime(10, 2, 0)).toSecsSinceEpoch();
        // "Last hour" is counted back from the moment of confirmation, so both ends follow the
        // later clock.
        QTest::newRow("last hour at confirmation, blank name")
            << int(ExportCreateDialogState::Last1h) << int(ExportCreateDialogState::Recordings) << "   " << true
            << "recordings" << at1002 - 3600 << at1002;
        // Auto looks for recordings in the range and falls back to the preview if there are none.
        QTest::newRow("auto without recordings")
            << int(ExportCreateDialogState::CurrentPlayback) << int(ExportCreateDialogState::Auto) << "n1" << false
            << "preview" << qint64(1000) << qint64(2000);
        // The scripted recording covers 10 of the 1000 seconds asked for, and that is enough for
        // Auto to choose recordings.
        QTest::newRow("auto with recordings")
            << int(ExportCreateDialogState::CurrentPlayback) << int(ExportCreateDialogState::Auto) << "n1" << true
            << "recordings" << qint64(1000) << qint64(2000);
    }
    void exportRequest()
    {
        QFETCH(int, mode);
        QFETCH(int, source);
        QFETCH(QString, name);
        QFETCH(bool, withRecordings);
        QFETCH(QString, sentSource);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        ExportWorld w;
        w.server.setCameras({ QStringLiteral("front") });
        w.withLogin();
        QVERIFY(w.start());
        const QJsonArray recordings = withRecordings
            ? QJsonArray { QJsonObject { { "start_time", 1000 }, { "end_time", 1010 } } }
            : QJsonArray {};
        w.server.script("GET", QStringLiteral("/api/front/recordings"), FakeResponse::json(recordings));
        QDateTime now(QDate(2025, 1, 31), QTime(10, 0, 30));
        // The lambda holds a reference, so assigning to "now" later moves the dialog's clock
        // forward.
        w.services().setClock([&now] {
            return now;
        });
        ExportCreateDialogState state;
        state.setServices(&w.services());
        state.setCameraName(QStringLiteral("front"));
        state.setStartTime(1000);
        state.setEndTime(2000);
        // Comes after the camera and times are set, because the default name is made from the
        // camera. The test's own choices follow afterwards, so that the reset does not undo them.
        state.reset();
        // The name is the camera with the date and time of the reset, here 10:00:30.
        QCOMPARE(state.name(), QStringLiteral("front_20250131_100030"));
        state.setRangeMode(ExportCreateDialogState::RangeMode(mode));
        state.setSourceMode(ExportCreateDialogState::SourceMode(source));
        state.setName(name);
        // The clock moves between opening and confirming, which shows which of the two moments the
        // range uses.
        now = QDateTime(QDate(2025, 1, 31), QTime(10, 2, 0));
        QSignalSpy messages(&state, &ExportCreateDialogState::message);
        state.confirm();
        QVERIFY(messages.wait(scaledMs(5000)));
        // Camera and range travel in the path, while source and name are in the body.
        const QString path = QStringLiteral("/api/export/front/start/%1/end/%2").arg(start).arg(end);
        const auto posts = w.server.requestsTo(path, "POST");
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = posts.first().json().toObject();
        QCOMPARE(body.value(QStringLiteral("source")).toString(), sentSource);
        // A blank name is left out of the body altogether instead of being sent as empty text.
        QCOMPARE(body.contains(QStringLiteral("name")), !name.trimmed().isEmpty());
        // The message passes on the id that the server gave the new export.
        QVERIFY(messages.first().first().toString().contains(QStringLiteral("(id: front_x")));
    }

    void exportFailureTexts()
    {
        ExportWorld w;
        w.server.setCameras({ QStringLiteral("front") });
        w.withLogin();
        QVERIFY(w.start());
        ExportCreateDialogState state;
        state.setServices(&w.services());
        state.setCameraName(QStringLiteral("front"));
        state.setStartTime(1000);
        state.setEndTime(2000);
        state.reset();
        // A fixed source is sent as chosen, so this test needs no answer for the recordings lookup
        // that Auto makes.
        state.setSourceMode(ExportCreateDialogState::Recordings);
        w.server.script("POST",
            QStringLiteral("/api/export/front/start/1000/end/2000"),
            FakeResponse::json(
                QJsonObject { { "success", false }, { "message", "No recordings found for time range" } },
                400));
        QSignalSpy messages(&state, &ExportCreateDialogState::message);
        state.confirm();
        QVERIFY(messages.wait(scaledMs(5000)));
        QVERIFY(messages.last().first().toString().startsWith(QStringLiteral("Export failed: ")));
        // The server's own reason is followed by advice on a new line, so the message is checked
        // at both ends.
        QVERIFY(messages.last().first().toString().endsWith(
            QStringLiteral("\nThere may be no recordings in this range. Try Auto or Preview.")));
        // After a failure the dialog has to be ready for another try.
        QVERIFY(!state.exporting());
        // A custom range whose end is not after its start is refused and changes nothing.
        QVERIFY(!state.applyCustom(5000, 5000));
        QCOMPARE(messages.last().first().toString(), QStringLiteral("Invalid range: end must be after start"));
        // The range mode stays as it was, so a refused custom range cannot be exported by a later
        // confirmation.
        QCOMPARE(state.rangeMode(), ExportCreateDialogState::CurrentPlayback);
    }

    void suggestedFileNames()
    {
        // The file name from the record is kept with its own spelling, since .MP4 counts as .mp4.
        QCOMPARE(ExportPlayerPageState::suggestFileName(
                     rec({ { QStringLiteral("video_path"), QStringLiteral("/m/e/Clip.MP4") } }),
                     QStringLiteral("x")),
            QStringLiteral("Clip.MP4"));
        // Another extension is not taken over; the name is then made of the camera and the id and
        // ends in .mp4.
        QCOMPARE(ExportPlayerPageState::suggestFileName(
                     rec({ { QStringLiteral("camera"), QStringLiteral("front") },
                         { QStringLiteral("video_path"), QStringLiteral("/m/e/clip.mkv") } }),
                     QStringLiteral("x")),
            QStringLiteral("front_x.mp4"));
        // Without a camera, the word "export" takes its place in front of the id.
        QCOMPARE(ExportPlayerPageState::suggestFileName({}, QStringLiteral("x")), QStringLiteral("export_x.mp4"));
        FrigateServerConfig c;
        c.httpsBase = QStringLiteral("https://10.0.0.1:8971");
        c.preferHttps = true;
        c.allowBadCert = true;
        // Both checks use the same HTTPS address and differ only in whether a bad certificate is
        // allowed, so that setting alone decides whether the local copy is preferred.
        QVERIFY(ExportPlayerPageState::preferLocalFirst(c));
        c.allowBadCert = false;
        QVERIFY(!ExportPlayerPageState::preferLocalFirst(c));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output has to be included after it;
// without that include the test slots would have no meta-object and the program would not link.
QTEST_MAIN(TestExports)
#include "tst_exports.moc"
