// The exports list and the export player as the user reaches them: through the shell's Exports
// section, in a real window.
#include "downloadservice.h"
#include "exportcaches.h"
#include "exportplayerpagestate.h"
#include "exportroutes.h"
#include "exportspagestate.h"
#include "exportthumbnailitem.h"
#include "homeshellstate.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "waits.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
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
    QList<ExportThumbnailItem *> thumbs() const
    {
        QList<ExportThumbnailItem *> out;
        for (auto *t : itemsNamed(exportsPage(), QStringLiteral("exportThumb")))
            out << qobject_cast<ExportThumbnailItem *>(t);
        return out;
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
    ExportPlayerPageState *playerState() const
    {
        const auto pages = itemsNamed(m_h->window()->contentItem(), QStringLiteral("exportPlayerPage"));
        auto *page = pages.isEmpty() ? nullptr : pages.first();
        return page ? page->property("pageState").value<ExportPlayerPageState *>() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ QStringLiteral("front_door"), QStringLiteral("garage") });
        m_h->storeServer();
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), 5000);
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
        // Warm-ups and thumbnail loads outlive the page; they end before the application does.
        QTRY_COMPARE_WITH_TIMEOUT(ExportPlaybackWarmup::downloadsRunning(), 0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(ExportThumbCache::loadsRunning(), 0, 30000);
        delete m_h;
    }
    void cleanup() { DownloadService::setSaveDialog({}); }

    void listShowsRowsWithThumbnails()
    {
        QTRY_COMPARE_WITH_TIMEOUT(listState()->rows()->rowCount(), 2, 10000);
        QTRY_COMPARE(thumbs().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (auto *t : thumbs()) {
                    if (t->status() != ExportThumbnailItem::Ready)
                        return false;
                }
                return true;
            }(),
            10000);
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
            10000);
        shoot(QStringLiteral("exports-list"));
    }

    void cachedExportPlaysAtOnceAndSavesACopy()
    {
        QTRY_COMPARE_WITH_TIMEOUT(listState()->rows()->rowCount(), 2, 10000);
        const QString id = listState()->rows()->rows().first().exportId;
        // The list warms the first videos itself; wait for the cached copy.
        QTRY_VERIFY_WITH_TIMEOUT(ExportPlaybackWarmup::getCachedFileIfExists(id).has_value(), 30000);
        const QString cached = *ExportPlaybackWarmup::getCachedFileIfExists(id);

        // Taps reach the list once the section's cross-fade has ended.
        QTRY_COMPARE(exportsPage()->parentItem()->opacity(), 1.0);
        QVERIFY(waitForFrames(m_h->window()));
        const auto rows = itemsNamed(exportsPage(), QStringLiteral("exportRow_") + id);
        QCOMPARE(rows.size(), 1);
        tap(rows.first());
        QTRY_VERIFY(playerState());
        auto *player = playerState();
        QTRY_COMPARE_WITH_TIMEOUT(player->sourceLabel(), QStringLiteral("Cached local file"), 15000);
        QCOMPARE(player->source(), cached);
        QVERIFY(!player->loading());
        QTRY_VERIFY_WITH_TIMEOUT(player->controller()->videoWidth() > 0, 15000);
        shoot(QStringLiteral("export-player"));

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
            300));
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
};

QTEST_MAIN(TestExportPages)
#include "tst_exportpages.moc"
