#include "eventdetailpagestate.h"
#include "homeshellstate.h"
#include "shellharness.h"
#include "waits.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QtTest>

/// Receives what an opened page hands back through the navigator.
class ResultProbe : public QObject
{
    Q_OBJECT

public:
    QVariantList results;
    Q_INVOKABLE void receive(const QVariant &result) { results.append(result); }
};

/// What every page state inherits, through the running application: whether another page covers
/// it, that closing a page ends its requests, the newest load, and results handed back through
/// the navigator.
class TestPageState : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    QString m_eventId;

    QQuickItem *stack() const { return m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack")); }
    HomeShellState *shell() const
    {
        const auto pages = stack()->findChildren<QQuickItem *>();
        for (auto *item : pages) {
            if (auto *state = item->property("pageState").value<HomeShellState *>())
                return state;
        }
        return nullptr;
    }
    /// Runs `call` in the root stack's context.
    void run(const QString &call)
    {
        QQmlExpression expression(qmlContext(stack()), stack(), call);
        expression.evaluate();
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
    }
    /// Runs `function (probe) { ... }` with the probe as its argument.
    void runWith(const QString &function, ResultProbe *probe)
    {
        QQmlExpression expression(qmlContext(stack()), stack(), function);
        QJSValue call = expression.evaluate().value<QJSValue>();
        QVERIFY2(call.isCallable(), qPrintable(expression.error().toString()));
        QJSValue argument = qmlEngine(stack())->newQObject(probe);
        QJSEngine::setObjectOwnership(probe, QJSEngine::CppOwnership);
        const QJSValue result = call.call({ argument });
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
    }
    EventDetailPageState *openDetail(const QString &how, ResultProbe *probe = nullptr)
    {
        if (probe)
            runWith(how.arg(m_eventId), probe);
        else
            run(how.arg(m_eventId));
        if (!QTest::qWaitFor(
                [this] {
                    return m_h->screen() == QLatin1String("EventDetailPage") && !stack()->property("busy").toBool();
                },
                scaledMs(5000)))
            return nullptr;
        return m_h->currentScreen()->property("pageState").value<EventDetailPageState *>();
    }
    EventDetailPageState *openDetail()
    {
        return openDetail(QStringLiteral("AppNavigator.open(\"EventDetailPage\", { eventId: \"%1\" })"));
    }
    QString eventPath() const { return QStringLiteral("/api/events/") + m_eventId; }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front" });
        m_h->world.withLogin();
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        HttpRequest list;
        list.path = QStringLiteral("/api/events");
        const auto events = QCoro::waitFor(AppServices::installed()->apiClient()->requestWithAutoLogin(list));
        QVERIFY(events && !events->data.toArray().isEmpty());
        m_eventId = events->data.toArray().first().toObject().value("id").toString();
    }
    void cleanupTestCase() { delete m_h; }
    void cleanup()
    {
        m_h->server.clearScripts();
        if (stack()->property("depth").toInt() > 1)
            run(QStringLiteral("AppNavigator.back()"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_VERIFY(!stack()->property("busy").toBool());
    }

    // The shell is covered while a page is open over it, and no longer once that page has closed;
    // the open page is not covered.
    void coveredFollowsTheNavigator()
    {
        auto *home = shell();
        QVERIFY(home);
        QVERIFY(!home->covered());
        QSignalSpy coveredChanged(home, &PageState::coveredChanged);
        auto *detail = openDetail();
        QVERIFY(detail);
        QVERIFY(home->covered());
        QVERIFY(!detail->covered());
        run(QStringLiteral("AppNavigator.back()"));
        QTRY_VERIFY(!home->covered());
        QCOMPARE(coveredChanged.size(), 2);
    }

    // Two loads in a row, the first answered last: the screen shows the second answer.
    void newestLoadWins()
    {
        QJsonObject late = QCoro::waitFor(AppServices::installed()->apiClient()->getEvent(m_eventId)).value();
        late.insert("label", "late answer");
        m_h->server.script("GET", eventPath(), FakeResponse::json(late).withDelay(700), 1);
        m_h->server.clearRequests();
        auto *detail = openDetail();
        QVERIFY(detail);
        QTRY_COMPARE(m_h->server.count(eventPath(), "GET"), 1);
        detail->load();
        QTRY_COMPARE_WITH_TIMEOUT(detail->body(), EventDetailPageState::Ready, scaledMs(10000));
        const QString label = detail->label();
        QVERIFY(label != QLatin1String("late answer"));
        QVERIFY(staysFalse(
            [detail] {
                return detail->label() == QLatin1String("late answer");
            },
            scaledMs(1500)));
        QCOMPARE(detail->body(), EventDetailPageState::Ready);
    }

    // A page opened for a result hands it back through the navigator when its state finishes, and
    // closes; a page closed with Back hands back nothing.
    void resultThroughTheNavigator()
    {
        ResultProbe probe;
        const QString openForResult =
            QStringLiteral("(function (probe) { AppNavigator.openForResult(\"EventDetailPage\", "
                           "{ eventId: \"%1\" }, result => probe.receive(result)); })");
        auto *detail = openDetail(openForResult, &probe);
        QVERIFY(detail);
        detail->finish(QVariantMap { { "choice", "kept" } });
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QCOMPARE(probe.results.size(), 1);
        QCOMPARE(probe.results.first().toMap().value("choice").toString(), QStringLiteral("kept"));

        QTRY_VERIFY(!stack()->property("busy").toBool());
        QVERIFY(openDetail(openForResult, &probe));
        run(QStringLiteral("AppNavigator.back()"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QCOMPARE(probe.results.size(), 2);
        QVERIFY(!probe.results.last().isValid());
    }

    // A page closed while its request is still unanswered: the request ends, the server sees its
    // connection closed, and the state it belonged to has gone. (Last: the stall stays routed.)
    void closingThePageCancelsItsRequests()
    {
        QPointer<QTcpSocket> stalled;
        m_h->server.streamRoute("GET",
            QRegularExpression::escape(eventPath()),
            [&stalled](const FakeRequest &, QTcpSocket *socket) {
                stalled = socket; // and never a word
            });
        QPointer<EventDetailPageState> detail = openDetail();
        QVERIFY(detail);
        QTRY_VERIFY(stalled);
        QCOMPARE(stalled->state(), QAbstractSocket::ConnectedState);
        run(QStringLiteral("AppNavigator.back()"));
        QTRY_VERIFY(!detail);
        QTRY_VERIFY(!stalled || stalled->state() != QAbstractSocket::ConnectedState);
    }
};

QTEST_MAIN(TestPageState)
#include "tst_pagestate.moc"
