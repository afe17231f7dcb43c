// The exports list and the export player as the user reaches them: through the shell's Exports
// section, in a real window.
#include "downloadservice.h"
#include "exportcaches.h"
#include "exportplayerpagestate.h"
#include "exportroutes.h"
#include "exportspagestate.h"
#include "exportstate.h"
#include "frigateauthimage.h"
#include "homeshellstate.h"
#include "localecontroller.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "waits.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

class TestExportPages : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;

    HomeShellState *shell() const { return m_h->currentScreen()->property("pageState").value<HomeShellState *>(); }
    QQuickItem *exportsPage() const { return m_h->window()->findChild<QQuickItem *>(QStringLiteral("exportsPage")); }
    ExportsPageState *listState() const
    {
        auto *page = exportsPage();
        return page ? page->property("pageState").value<ExportsPageState *>() : nullptr;
    }
    // Delegates hang in the visual tree only.
    static QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        for (auto *child : root->childItems()) {
            if (child->objectName() == name && child->isVisible())
                out << child;
            out += itemsNamed(child, name);
        }
        return out;
    }
    QList<FrigateAuthImage *> thumbs() const
    {
        QList<FrigateAuthImage *> out;
        for (auto *t : itemsNamed(exportsPage(), QStringLiteral("exportThumb")))
            out << qobject_cast<FrigateAuthImage *>(t);
        return out;
    }
    bool thumbsShown() const
    {
        for (auto *t : thumbs()) {
            if (t->status() != FrigateAuthImage::Ready)
                return false;
        }
        return true;
    }
    void shoot(const QString &name)
    {
        QVERIFY(waitForFrames(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/export-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
    }
    void tap(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    // Back from the player as a tap does, once its push has ended.
    void leavePlayer()
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        QVERIFY(waitForFrames(m_h->window()));
        const auto back = itemsNamed(m_h->window()->contentItem(), QStringLiteral("backButton"));
        QVERIFY(!back.isEmpty());
        tap(back.last());
        QTRY_VERIFY(!playerState());
    }
    ExportPlayerPageState *playerState() const
    {
        const auto pages = itemsNamed(m_h->window()->contentItem(), QStringLiteral("exportPlayerPage"));
        auto *page = pages.isEmpty() ? nullptr : pages.first();
        return page ? page->property("pageState").value<ExportPlayerPageState *>() : nullptr;
    }

    /// An export like `like` under `id`, whose thumbnail the server does not have (until the
    /// scripts are cleared).
    QJsonObject unpictured(QJsonObject like, const QString &id)
    {
        like["id"] = id;
        like["name"] = id + QStringLiteral(" export");
        like["thumb_path"] = QStringLiteral("/media/frigate/clips/export/%1.webp").arg(id);
        m_h->server.script("GET",
            QStringLiteral("/clips/export/%1.webp").arg(id),
            FakeResponse::html("<html><body>404 Not Found</body></html>", 404));
        return like;
    }

    /// Taps an export's row once the section's cross-fade has ended (taps reach the list only
    /// then) and waits for its player.
    void openRow(const QString &id)
    {
        QTRY_COMPARE(exportsPage()->parentItem()->opacity(), 1.0);
        QVERIFY(waitForFrames(m_h->window()));
        const auto rows = itemsNamed(exportsPage(), QStringLiteral("exportRow_") + id);
        QCOMPARE(rows.size(), 1);
        tap(rows.first());
        QTRY_VERIFY(playerState());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ QStringLiteral("front_door"), QStringLiteral("garage") });
        m_h->storeServer();
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        m_h->window()->resize(1100, 760);
        shell()->select(3);
        QTRY_VERIFY(listState());
    }
    void cleanupTestCase()
    {
        // The section goes while the application runs, not with the engine (a failed test may
        // have left the player on top).
        if (auto *home = shell()) {
            home->select(0);
            QTRY_VERIFY(!exportsPage());
        }
        // Warm-ups outlive the page; they end before the application does. One held by the stalled
        // routes of the last tests ends only at its own receive limit.
        QTRY_COMPARE_WITH_TIMEOUT(ExportState::of(AppServices::installed())->warmup()->downloadsRunning(),
            0,
            scaledMs(60000));
        delete m_h;
    }
    void cleanup() { DownloadService::setSaveDialog({}); }

    void listShowsRowsWithThumbnails()
    {
        QTRY_COMPARE_WITH_TIMEOUT(listState()->rows()->rowCount(), 2, scaledMs(10000));
        QTRY_COMPARE(thumbs().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(thumbsShown(), scaledMs(10000));
        // The picture the server sent (a flat colour) shows inside the thumbnail box once the
        // section's cross-fade has ended.
        // Delegates are made anew when a refresh resets the list: the thumbnail is looked up
        // each time.
        QColor seen;
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                if (!waitForFrames(m_h->window()) || thumbs().isEmpty())
                    return false;
                auto *t = thumbs().first();
                const QImage shot = m_h->window()->grabWindow();
                const QPointF centre = t->mapToScene(QPointF(t->width() / 2, t->height() / 2));
                seen = shot.pixelColor(int(centre.x() * shot.devicePixelRatio()),
                    int(centre.y() * shot.devicePixelRatio()));
                return qAbs(seen.red() - 0x30) < 16 && qAbs(seen.green() - 0x60) < 16 && qAbs(seen.blue() - 0xc0) < 16;
            }(),
            qPrintable(seen.name()),
            scaledMs(10000));
        shoot(QStringLiteral("exports-list"));
    }

    /// The list with its thumbnails drawn draws no frame while nothing moves.
    void aSettledListDrawsNothing()
    {
        QTRY_COMPARE(thumbs().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(thumbsShown(), scaledMs(10000));
        QCOMPARE(framesAtRest(m_h->window()), 0);
    }

    void aThumbnailMadeLaterReachesItsRow()
    {
        auto *exports = FakeExports::of(m_h->server);
        const QList<QJsonObject> before = exports->exports();
        QTRY_COMPARE_WITH_TIMEOUT(listState()->rows()->rowCount(), before.size(), scaledMs(10000));
        const QString keptId = before.first().value("id").toString();
        const auto rowOf = [this](const QString &id) {
            return itemsNamed(exportsPage(), "exportRow_" + id).value(0);
        };
        QTRY_VERIFY(rowOf(keptId));
        QPointer<QQuickItem> keptRow = rowOf(keptId);

        // A new export whose thumbnail the server has not written yet.
        const QJsonObject late = unpictured(before.first(), QStringLiteral("late_export"));
        exports->setExports(QList<QJsonObject> { late } + before);
        listState()->refresh(true);
        QTRY_VERIFY(rowOf("late_export"));
        const auto lateThumb = [&] {
            auto *row = rowOf("late_export");
            return row ? row->findChild<FrigateAuthImage *>("exportThumb") : nullptr;
        };
        QTRY_VERIFY(lateThumb());
        QTRY_COMPARE_WITH_TIMEOUT(lateThumb()->status(), FrigateAuthImage::Error, scaledMs(10000));
        QVERIFY(m_h->server.count("/clips/export/late_export.webp") >= 1);
        // The row that was there keeps its delegate and its picture.
        QVERIFY(keptRow);
        QCOMPARE(rowOf(keptId), keptRow.data());
        auto *keptThumb = keptRow->findChild<FrigateAuthImage *>("exportThumb");
        QCOMPARE(keptThumb->status(), FrigateAuthImage::Ready);
        const QString keptPicture = "/clips/export/" + keptId + ".webp";
        const int keptAsked = m_h->server.count(keptPicture);

        // The server writes the thumbnail; the next refresh has the open row look again and show
        // it, while a picture already shown is not asked for again.
        m_h->server.clearScripts();
        listState()->refresh(true);
        QTRY_COMPARE_WITH_TIMEOUT(lateThumb()->status(), FrigateAuthImage::Ready, scaledMs(10000));
        QCOMPARE(rowOf(keptId), keptRow.data());
        QCOMPARE(keptThumb->status(), FrigateAuthImage::Ready);
        QCOMPARE(m_h->server.count(keptPicture), keptAsked);

        exports->setExports(before);
        listState()->refresh(true);
        QTRY_VERIFY(!rowOf("late_export"));
    }

    /// The section opened as a user does: for its first seconds the page asks the server again,
    /// and every answer brings the same list. Rows with their pictures and a row whose picture the
    /// server lacks (looked for again at every answer) stay as they are: no answer draws a frame.
    void theBurstsUnchangedAnswersDrawNothing()
    {
        if (playerState())
            leavePlayer();
        auto *exports = FakeExports::of(m_h->server);
        const QList<QJsonObject> before = exports->exports();
        exports->setExports(before + QList<QJsonObject> { unpictured(before.first(), QStringLiteral("unpictured")) });
        auto restore = qScopeGuard([&] {
            m_h->server.clearScripts();
            exports->setExports(before);
            if (auto *list = listState())
                list->refresh(true);
        });
        shell()->select(0);
        QTRY_VERIFY(!exportsPage());
        m_h->server.clearRequests();
        shell()->select(3);
        QTRY_VERIFY(listState());
        QPointer<ExportsPageState> state = listState();

        const auto missing = [this]() -> FrigateAuthImage * {
            const auto rows = itemsNamed(exportsPage(), QStringLiteral("exportRow_unpictured"));
            return rows.isEmpty() ? nullptr : rows.first()->findChild<FrigateAuthImage *>("exportThumb");
        };
        const auto settled = [&] {
            if (!state || state->rows()->rowCount() != before.size() + 1 || thumbs().size() != before.size() + 1)
                return false;
            for (auto *t : thumbs()) {
                if (t->status() != (t == missing() ? FrigateAuthImage::Error : FrigateAuthImage::Ready))
                    return false;
            }
            return exportsPage()->parentItem()->opacity() == 1.0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), scaledMs(20000));
        QVERIFY(waitForFrames(m_h->window()));
        // The last address of the missing picture: one walk over them has ended once it is asked.
        const QString lastTry = missing()->candidates().last();
        const auto answered = [&](int lists, int walks) {
            return m_h->server.count(QStringLiteral("/api/exports")) >= lists && m_h->server.count(lastTry) >= walks
                && state && !state->loading() && settled();
        };
        const auto lists = [this] {
            return m_h->server.count(QStringLiteral("/api/exports"));
        };
        // One answer of the burst and its walk first, and a window that has drawn everything the
        // page's opening asked for, so that what is counted is the answers' own.
        int asked = lists(), walked = m_h->server.count(lastTry);
        QTRY_VERIFY_WITH_TIMEOUT(answered(asked + 1, walked + 1), scaledMs(20000));
        QCOMPARE(framesAtRest(m_h->window(), 300, 0), 0);
        QVERIFY(state->bursting());
        asked = lists();
        walked = m_h->server.count(lastTry);
        FrameCount frames(m_h->window());
        QTRY_VERIFY_WITH_TIMEOUT(answered(asked + 2, walked + 2), scaledMs(30000));
        QCOMPARE(frames.value(), 0);
    }

    // The camera filter in Traditional Chinese: its "All" is translated in the box and in its list,
    // and choosing it (or a camera) filters by the choice, not by the text shown.
    void cameraFilterSpeaksTheLanguage()
    {
        auto *locale = m_h->window()->property("localeController").value<LocaleController *>();
        QVERIFY(locale->setLocale(QStringLiteral("zh-Hant")));
        auto restore = qScopeGuard([&] {
            listState()->chooseCamera({});
            locale->setLocale(QStringLiteral("en"));
        });
        QTRY_COMPARE_WITH_TIMEOUT(listState()->rows()->rowCount(), 2, scaledMs(10000));
        QTRY_COMPARE(exportsPage()->parentItem()->opacity(), 1.0);
        auto *box = itemsNamed(exportsPage(), QStringLiteral("exportsCamera")).value(0);
        QVERIFY(box);
        QTRY_COMPARE(box->property("displayText").toString(), QStringLiteral("攝像頭: 全部"));
        const auto choose = [&](const QString &text) {
            QVERIFY(waitForFrames(m_h->window()));
            tap(box);
            auto *popup = box->property("popup").value<QObject *>();
            QTRY_VERIFY(popup->property("opened").toBool());
            QList<QQuickItem *> entries;
            QTRY_VERIFY(!(entries = itemsNamed(popup->property("contentItem").value<QQuickItem *>(), {})).isEmpty());
            QStringList texts;
            QQuickItem *wanted = nullptr;
            for (auto *entry : entries) {
                if (!entry->inherits("QQuickMenuItem"))
                    continue;
                texts << entry->property("text").toString();
                if (texts.last() == text)
                    wanted = entry;
            }
            QCOMPARE(texts, (QStringList { "全部", "front_door", "garage" }));
            QVERIFY(wanted);
            tap(wanted);
            QTRY_VERIFY(!popup->property("visible").toBool());
        };
        choose(QStringLiteral("garage"));
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(listState()->rows()->rowCount(), 1);
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("攝像頭: garage"));
        shoot(QStringLiteral("exports-camera-zh-Hant"));
        choose(QStringLiteral("全部"));
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(listState()->rows()->rowCount(), 2);
        QCOMPARE(listState()->camera(), QString());
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("攝像頭: 全部"));
    }

    // One column below 900 px: the video on top, the card right under it; side by side above.
    void playerLayoutAtEachWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wide");
        QTest::newRow("narrow") << QSize(600, 900) << false;
        QTest::newRow("wide") << QSize(1100, 760) << true;
    }
    void playerLayoutAtEachWidth()
    {
        QFETCH(QSize, size);
        QFETCH(bool, wide);
        m_h->window()->resize(size);
        auto restore = qScopeGuard([&] {
            m_h->window()->resize(1100, 760);
        });
        QTRY_COMPARE_WITH_TIMEOUT(listState()->rows()->rowCount(), 2, scaledMs(10000));
        openRow(listState()->rows()->rows().first().exportId);
        QVERIFY(!QTest::currentTestFailed());
        auto *page = itemsNamed(m_h->window()->contentItem(), QStringLiteral("exportPlayerPage")).first();
        auto *video = itemsNamed(page, QStringLiteral("exportVideo")).first();
        auto *card = itemsNamed(page, QStringLiteral("exportPlayerDetails")).first();
        QVERIFY(waitForFrames(m_h->window()));
        const QRectF videoRect = video->mapRectToScene(QRectF(0, 0, video->width(), video->height()));
        const QRectF cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        QVERIFY2(videoRect.width() > 200 && videoRect.height() > 100,
            qPrintable(QStringLiteral("video %1x%2").arg(videoRect.width()).arg(videoRect.height())));
        QCOMPARE(qRound(videoRect.height()), qRound(videoRect.width() * 9 / 16));
        if (wide) {
            QVERIFY(cardRect.left() >= videoRect.right());
            QCOMPARE(qRound(cardRect.top()), qRound(videoRect.top()));
        } else {
            QVERIFY(cardRect.top() >= videoRect.bottom());
            QVERIFY2(cardRect.top() - videoRect.bottom() < 40,
                qPrintable(QStringLiteral("gap %1").arg(cardRect.top() - videoRect.bottom())));
        }
        leavePlayer();
    }
    void cachedExportPlaysAtOnceAndSavesACopy()
    {
        QTRY_COMPARE_WITH_TIMEOUT(listState()->rows()->rowCount(), 2, scaledMs(10000));
        const QString id = listState()->rows()->rows().first().exportId;
        // The list warms the first videos itself; wait for the cached copy.
        QTRY_VERIFY_WITH_TIMEOUT(ExportPlaybackWarmup::getCachedFileIfExists(id).has_value(), scaledMs(30000));
        const QString cached = *ExportPlaybackWarmup::getCachedFileIfExists(id);

        openRow(id);
        QVERIFY(!QTest::currentTestFailed());
        auto *player = playerState();
        QTRY_COMPARE_WITH_TIMEOUT(player->sourceLabel(), QStringLiteral("Cached local file"), scaledMs(15000));
        QCOMPARE(player->source(), cached);
        QVERIFY(!player->loading());
        QTRY_VERIFY_WITH_TIMEOUT(player->controller()->videoWidth() > 0, scaledMs(15000));
        shoot(QStringLiteral("export-player"));
        // The details name the export, not where its copy lies on this machine or on the server.
        QStringList texts;
        QList<QQuickItem *> pending { m_h->currentScreen() };
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (!item->isVisible())
                continue;
            pending << item->childItems();
            if (item->inherits("QQuickText"))
                texts << item->property("text").toString();
        }
        const QString folder = QFileInfo(cached).absolutePath();
        for (const QString &text : std::as_const(texts)) {
            QVERIFY2(!text.contains(folder) && !text.contains(QDir::homePath()) && !text.contains(u'/')
                    && !text.contains(u'\\'),
                qPrintable(QStringLiteral("\"%1\" is a path").arg(text)));
        }
        for (const QString &shown : { player->camera(), player->name(), player->timeText(), player->sourceLabel() }) {
            QVERIFY(!shown.isEmpty());
            QVERIFY2(texts.contains(shown), qPrintable(shown + QStringLiteral(" is not on the page")));
        }

        // Cancelling the dialog saves nothing and says nothing.
        QTemporaryDir target;
        DownloadService::setSaveDialog([](QString) -> QCoro::Task<DownloadService::DialogChoice> {
            co_return DownloadService::DialogChoice { DownloadService::DialogOutcome::Dismissed, {} };
        });
        QSignalSpy messages(player, &ExportPlayerPageState::message);
        player->saveToLocal();
        QTRY_VERIFY(!player->saving());
        QVERIFY(staysFalse(
            [&] {
                return messages.size() > 0;
            },
            scaledMs(300)));
        QVERIFY(QDir(target.path()).isEmpty());

        // A save of the cached file copies it, the bar reaching 100 % before the message.
        const QString path = target.filePath(QStringLiteral("saved.mp4"));
        DownloadService::setSaveDialog([path](QString) -> QCoro::Task<DownloadService::DialogChoice> {
            co_return DownloadService::DialogChoice { DownloadService::DialogOutcome::Picked, path };
        });
        double highest = -1;
        double atMessage = -1;
        QObject watching;
        connect(player, &ExportPlayerPageState::changed, &watching, [&] {
            highest = std::max(highest, player->savingProgress());
        });
        connect(player, &ExportPlayerPageState::message, &watching, [&] {
            atMessage = player->savingProgress();
        });
        player->saveToLocal();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.last().first().toString(), QStringLiteral("Saved to ") + path);
        QCOMPARE(highest, 1.0);
        QCOMPARE(atMessage, 1.0);
        QFile a(cached), b(path);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());

        // Back to the list: the player goes with its screen.
        const auto back = itemsNamed(m_h->window()->contentItem(), QStringLiteral("backButton"));
        QVERIFY(!back.isEmpty());
        tap(back.last());
        QTRY_VERIFY(!playerState());
    }

    // A save from the server that answers with an error page writes nothing under the chosen name.
    void failedRemoteSaveWritesNothing()
    {
        QTRY_COMPARE_WITH_TIMEOUT(listState()->rows()->rowCount(), 2, scaledMs(10000));
        const QString id = listState()->rows()->rows().last().exportId;
        // No cache folder (a file stands in its place), so the player plays from the server.
        QTRY_COMPARE_WITH_TIMEOUT(ExportState::of(AppServices::installed())->warmup()->downloadsRunning(),
            0,
            scaledMs(30000));
        const QString cache = *ExportPlaybackWarmup::cacheDir();
        QVERIFY(QDir(cache).removeRecursively());
        QVERIFY(QFile(cache).open(QIODevice::WriteOnly));
        const auto restore = qScopeGuard([cache] {
            QFile::remove(cache);
        });
        const auto rows = itemsNamed(exportsPage(), QStringLiteral("exportRow_") + id);
        QCOMPARE(rows.size(), 1);
        tap(rows.first());
        QTRY_VERIFY(playerState());
        auto *player = playerState();
        QTRY_VERIFY_WITH_TIMEOUT(player->source().startsWith(QLatin1String("http")), scaledMs(20000));

        m_h->server.script("GET", QUrl(player->source()).path(), FakeResponse::html("<html>proxy error</html>"), 1);
        QTemporaryDir target;
        const QString path = target.filePath(QStringLiteral("saved.mp4"));
        DownloadService::setSaveDialog([path](QString) -> QCoro::Task<DownloadService::DialogChoice> {
            co_return DownloadService::DialogChoice { DownloadService::DialogOutcome::Picked, path };
        });
        QSignalSpy messages(player, &ExportPlayerPageState::message);
        player->saveToLocal();
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, scaledMs(20000));
        QCOMPARE(messages.last().first().toString(), QStringLiteral("Save failed: the answer is not a video"));
        QVERIFY(!player->saving());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A video whose every address on the server drops the connection before an answer, as a
    // failing proxy does. Opening it costs a few requests, not one per address the record might
    // name. Every refresh of the list asks to warm the video again; a warm-up that failed waits
    // longer each time, so the burst of refreshes after a change fetches it only a few times more.
    // The fault and the warm-ups end with the test.
    void aVideoThatCannotBeFetchedIsAskedForAFewTimes()
    {
        if (playerState())
            leavePlayer();
        QTRY_COMPARE_WITH_TIMEOUT(listState()->rows()->rowCount(), 2, scaledMs(10000));
        const QString id = listState()->rows()->rows().last().exportId;
        auto *warmup = ExportState::of(AppServices::installed())->warmup();
        QTRY_COMPARE_WITH_TIMEOUT(warmup->downloadsRunning(), 0, scaledMs(30000));
        ExportPlaybackWarmup::forget(id);
        // Every address under the exports folders but the export's record.
        const QString videos =
            QStringLiteral("(?!/api/exports/%1$)/(api/)?exports?/.+").arg(QRegularExpression::escape(id));
        m_h->server.route("GET", videos, [](const FakeRequest &) {
            FakeResponse dropped;
            dropped.closeWithoutAnswer = true;
            return dropped;
        });
        const auto fetches = [this, pattern = QRegularExpression(QRegularExpression::anchoredPattern(videos))] {
            int n = 0;
            for (const FakeRequest &r : m_h->server.requests())
                n += pattern.match(r.path).hasMatch();
            return n;
        };
        auto restore = qScopeGuard([&] {
            m_h->server.dropRoute("GET", videos);
        });

        m_h->server.clearRequests();
        openRow(id);
        QVERIFY(!QTest::currentTestFailed());
        auto *player = playerState();
        QTRY_VERIFY_WITH_TIMEOUT(!player->errorText().isEmpty() && !player->loading(), scaledMs(60000));
        QTRY_COMPARE_WITH_TIMEOUT(warmup->downloadsRunning(), 0, scaledMs(30000));
        // The player's own try, the list's warm-up of the opened row and the player's (once the
        // first one's wait has passed), each stopping at the first silent address, which it asks
        // for twice: the network layer sends a request once more after a dropped connection.
        QVERIFY2(fetches() <= 6, qPrintable(QString::number(fetches())));
        shoot(QStringLiteral("export-player-unreachable"));
        leavePlayer();

        m_h->server.clearRequests();
        QElapsedTimer burst;
        burst.start();
        listState()->refreshAndBurst();
        QTRY_VERIFY_WITH_TIMEOUT(m_h->server.count(QStringLiteral("/api/exports")) > 2 && !listState()->bursting(),
            scaledMs(60000));
        // Warm-ups 1, 2, 4, 8, 16 ... s after each failure at most, over the burst's 20 s, which a
        // slow machine stretches: as many as those waits fit in the time it took, and one more in
        // flight, for each row the list warms (every video address is silent now), each asking
        // for one address twice. A warm-up at every refresh would be 11 a row.
        int warmUps = 1;
        for (qint64 wait = 1000, at = 1000; at <= burst.elapsed(); wait *= 2, at += wait)
            ++warmUps;
        const int rows = int(std::min<qsizetype>(listState()->rows()->rowCount(), ExportsPageState::kVideosAhead));
        QVERIFY2(fetches() <= 2 * rows * (warmUps + 1),
            qPrintable(
                QStringLiteral("%1 fetches in %2 ms for %3 rows").arg(fetches()).arg(burst.elapsed()).arg(rows)));

        // The video is served again before the next test, and no warm-up of this one runs on:
        // one that a later refresh starts fetches the video.
        m_h->server.dropRoute("GET", videos);
        restore.dismiss();
        QTRY_COMPARE_WITH_TIMEOUT(warmup->downloadsRunning(), 0, scaledMs(30000));
    }

    // The player, then the Exports section, left while the server holds their request without a
    // word: the request ends with the page and the server sees its connection closed. (Last: the
    // stalls stay routed.)
    void leavingThePagesEndsTheirRequests()
    {
        if (playerState())
            leavePlayer();
        QTRY_COMPARE_WITH_TIMEOUT(listState()->rows()->rowCount(), 2, scaledMs(10000));
        const QString id = listState()->rows()->rows().first().exportId;
        // The routes outlive this function (the server is the suite's): they own what they keep.
        auto record = std::make_shared<QPointer<QTcpSocket>>();
        m_h->server.streamRoute("GET",
            QRegularExpression::escape(QStringLiteral("/api/exports/") + id),
            [record](const FakeRequest &, QTcpSocket *socket) {
                *record = socket;
            });
        openRow(id);
        QVERIFY(!QTest::currentTestFailed());
        QPointer<ExportPlayerPageState> player = playerState();
        QTRY_VERIFY_WITH_TIMEOUT(*record, scaledMs(10000));
        QCOMPARE((*record)->state(), QAbstractSocket::ConnectedState);
        QVERIFY(player->loading());
        leavePlayer();
        QVERIFY(!player);
        QTRY_VERIFY(!*record || (*record)->state() != QAbstractSocket::ConnectedState);

        auto lists = std::make_shared<QList<QPointer<QTcpSocket>>>();
        m_h->server.streamRoute("GET",
            QStringLiteral("/api/exports"),
            [lists](const FakeRequest &, QTcpSocket *socket) {
                *lists << socket;
            });
        QPointer<ExportsPageState> exports = listState();
        const auto refresh = itemsNamed(exportsPage(), QStringLiteral("exportsRefresh"));
        QCOMPARE(refresh.size(), 1);
        // A burst's background refresh, held by the server, shows no busy mark over the rows and
        // leaves Refresh to the user; the burst's later ticks do not pile up behind it.
        exports->setBurstIntervalMs(20);
        exports->startBurst();
        QTRY_VERIFY_WITH_TIMEOUT(!exports->bursting(), scaledMs(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!lists->isEmpty(), scaledMs(10000));
        QVERIFY(lists->size() < ExportsPageState::kBurstTicks);
        QVERIFY(exports->loading());
        QCOMPARE(listState()->rows()->rowCount(), 2);
        QVERIFY(itemsNamed(exportsPage(), QStringLiteral("exportsBusy")).isEmpty());
        QVERIFY(refresh.first()->isEnabled());
        const qsizetype held = lists->size();
        tap(refresh.first());
        QTRY_VERIFY_WITH_TIMEOUT(lists->size() > held, scaledMs(10000));
        QTRY_COMPARE(itemsNamed(exportsPage(), QStringLiteral("exportsBusy")).size(), 1);
        QVERIFY(!refresh.first()->isEnabled());
        shell()->select(0);
        QTRY_VERIFY(!exports);
        QTRY_VERIFY([&lists] {
            for (const auto &socket : std::as_const(*lists)) {
                if (socket && socket->state() == QAbstractSocket::ConnectedState)
                    return false;
            }
            return true;
        }());
    }
};

QTEST_MAIN(TestExportPages)
#include "tst_exportpages.moc"
