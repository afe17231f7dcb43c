// A feature of this suite adds a section with a badge to the home shell, touching no shell file:
// the shell lists it in its place, shows its badge in the sidebar and the bottom bar, opens its page
// when tapped and follows the count in place.
#include "homeshellstate.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "shellsections.h"
#include "textentry.h"
#include "valueprovider.h"

#include <QDir>
#include <QPointer>

namespace
{
// clang-format off
const TextEntry kTallyTexts[] = {
    {u"tally.section", u"Tally", u"计数", u"計數"},
    {u"tally.subtitle", u"Counted things", u"Counted things", u"Counted things"},
    {u"tally.body", u"Tally page", u"Tally page", u"Tally page"},
};
// clang-format on
const TextTables::Registration kTallyTextsRegistration(kTallyTexts);

// The count the badge shows; one per services, as a feature's registrar would hold it.
QPointer<ValueProvider<int>> tallyCount;

const ShellSections::Registration kTallySection({
    .id = QStringLiteral("tally"),
    .order = 25, // between Review and Explore
    .labelKey = QStringLiteral("tally.section"),
    .subtitleKey = QStringLiteral("tally.subtitle"),
    .icon = QStringLiteral("review"),
    .page = QUrl::fromLocalFile(QStringLiteral(TALLY_PAGE_QML)),
    .badge =
        [](AppServices *services) {
            tallyCount =
                services->adopt(new ValueProvider<int>(QStringLiteral("tallyCount"), [](ValueProvider<int> &self) {
                    self.setValue(3);
                }));
            return tallyCount.data();
        },
});
} // namespace

class TestShellSections : public QObject
{
    Q_OBJECT

private:
    ShellHarness *m_h = nullptr;

    static void collect(QQuickItem *from, const QString &name, QList<QQuickItem *> &out)
    {
        if (from->objectName() == name)
            out << from;
        for (QQuickItem *child : from->childItems())
            collect(child, name, out);
    }
    QList<QQuickItem *> visibleNamed(QQuickItem *under, const QString &name) const
    {
        QList<QQuickItem *> all;
        collect(under ? under : m_h->window()->contentItem(), name, all);
        QList<QQuickItem *> shown;
        for (QQuickItem *item : std::as_const(all)) {
            if (item->isVisible())
                shown << item;
        }
        return shown;
    }
    HomeShellState *shell() const { return m_h->currentScreen()->property("pageState").value<HomeShellState *>(); }
    /// The shown entry of the section, in the sidebar or the bottom bar, whichever is on screen.
    QQuickItem *entry(const QString &id) const
    {
        for (QQuickItem *item : visibleNamed(nullptr, QStringLiteral("sectionEntry"))) {
            if (item->property("sectionId").toString() == id)
                return item;
        }
        return nullptr;
    }
    /// The badge's text on the entry; empty while no badge shows.
    QString badgeOn(QQuickItem *entry) const
    {
        const auto texts = visibleNamed(entry, QStringLiteral("sectionBadgeText"));
        return texts.isEmpty() ? QString() : texts.first()->property("text").toString();
    }
    QQuickItem *sectionPage() const
    {
        const auto hosts = visibleNamed(nullptr, QStringLiteral("sectionHost"));
        return hosts.isEmpty() ? nullptr : hosts.first()->property("currentItem").value<QQuickItem *>();
    }
    void resize(int width)
    {
        m_h->window()->resize(width, 820);
        QTRY_COMPARE(m_h->window()->width(), width);
        QTRY_VERIFY(
            sectionPage() && !visibleNamed(nullptr, QStringLiteral("sectionHost")).first()->property("busy").toBool());
        QVERIFY(waitForFrames(m_h->window()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->storeServer();
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }
    void cleanupTestCase() { delete m_h; }

    void sectionsStandInTheirOrder()
    {
        QCOMPARE(shell()->labels(), (QStringList { "Cameras", "Review", "Tally", "Explore", "Exports", "Settings" }));
        QCOMPARE(shell()->indexOf(QStringLiteral("tally")), 2);
        QCOMPARE(shell()->indexOf(QStringLiteral("nothing")), -1);
        // An id already taken, or none, is refused; the shell made before is untouched anyway.
        ShellSection taken;
        taken.id = QStringLiteral("cameras");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Shell section refused.*\"cameras\"")));
        QVERIFY(!ShellSections::add(taken));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Shell section refused.*\"\"")));
        QVERIFY(!ShellSections::add(ShellSection()));
        QCOMPARE(ShellSections::all().size(), 6);
    }

    void badgeShowsInTheSidebarAndTheBottomBar_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("sidebar") << 1180;
        QTest::newRow("bottom bar") << 600;
    }
    void badgeShowsInTheSidebarAndTheBottomBar()
    {
        QFETCH(int, width);
        resize(width);
        QTRY_VERIFY(entry(QStringLiteral("tally")));
        QTRY_COMPARE(badgeOn(entry(QStringLiteral("tally"))), QStringLiteral("3"));
        QCOMPARE(entry(QStringLiteral("tally"))->property("label").toString(), QStringLiteral("Tally"));
        // The sections without a badge show none.
        QCOMPARE(badgeOn(entry(QStringLiteral("review"))), QString());
        QCOMPARE(badgeOn(entry(QStringLiteral("cameras"))), QString());
        // For a look: the badge over the corner of its icon.
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/shell-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + QStringLiteral("/section-badge-%1.png").arg(width)));
    }

    void tappingTheSectionShowsItsPage()
    {
        resize(1180);
        QQuickItem *tally = entry(QStringLiteral("tally"));
        QVERIFY(tally);
        const QPointF centre = tally->mapToScene(QPointF(tally->width() / 2, tally->height() / 2));
        QVERIFY(clickAt(m_h->window(), centre.toPoint()));
        QTRY_COMPARE(shell()->selectedIndex(), 2);
        QTRY_VERIFY(sectionPage() && sectionPage()->objectName() == QStringLiteral("tallyPage"));
        QTRY_COMPARE(visibleNamed(nullptr, QStringLiteral("sectionTitle")).first()->property("text").toString(),
            QStringLiteral("Tally"));
        QCOMPARE(shell()->selectedIconSource(), QUrl(QStringLiteral("qrc:/qt/qml/App/shell_review_filled.svg")));
    }

    /// The shell on a page without a live picture draws no frame once it has settled: its sidebar,
    /// bar and section host are still.
    void theSettledShellDrawsNothing()
    {
        resize(1180);
        shell()->select(shell()->indexOf(QStringLiteral("tally")));
        QTRY_VERIFY(sectionPage() && sectionPage()->objectName() == QStringLiteral("tallyPage"));
        // The pointer rests on the page, not on an entry whose tip would come and go.
        const auto pointerOnThePage = [this] {
            const QPointF corner =
                sectionPage()->mapToScene(QPointF(sectionPage()->width() - 20, sectionPage()->height() - 20));
            QTest::mouseMove(m_h->window(), corner.toPoint());
        };
        pointerOnThePage();
        QCOMPARE(framesAtRest(m_h->window()), 0);
        resize(600);
        pointerOnThePage();
        QCOMPARE(framesAtRest(m_h->window()), 0);
    }

    // A new count reaches the entry shown, without a new page or a new entry.
    void badgeFollowsTheCountInPlace()
    {
        QVERIFY(tallyCount);
        QPointer<QQuickItem> tally = entry(QStringLiteral("tally"));
        QPointer<QQuickItem> page = sectionPage();
        QVERIFY(tally && page);
        const struct {
            int count;
            const char *shown;
        } steps[] = { { 12, "12" }, { 99, "99" }, { 100, "99+" }, { 0, "" }, { 4, "4" } };
        for (const auto &step : steps) {
            tallyCount->setValue(step.count);
            QTRY_COMPARE(badgeOn(tally), QString::fromLatin1(step.shown));
        }
        // Loading or failing reads as no badge.
        tallyCount->setError(StateError { QStringLiteral("gone"), {} });
        QTRY_COMPARE(badgeOn(tally), QString());
        QVERIFY(!tally.isNull());
        QCOMPARE(sectionPage(), page.data());
        QCOMPARE(entry(QStringLiteral("tally")), tally.data());
    }
};

QTEST_MAIN(TestShellSections)
#include "tst_shellsections.moc"
