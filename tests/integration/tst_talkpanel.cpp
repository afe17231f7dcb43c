/*
 * Opens the talk panel on the application's own page stack, taps its buttons and reads its visible
 * texts, while a fake relay counts the offers, packets and sessions that reach it. The harness,
 * the QML component and its context are made once in initTestCase() and shared by the tests. A
 * test goes through openPanel(), tap() and closePanel(), and waits for released() so that no
 * pipeline is carried over into the next one.
 */
#include "playerstate.h"
#include "shellharness.h"
#include "talkpipeline.h"
#include "talkrelay.h"
#include "twowaytalkpanelstate.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QtTest>

/// The Talk tab in the application's window, driven by taps, against the fake server's relay.
class TestTalkPanel : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    QQmlComponent *m_component = nullptr;
    QQmlContext *m_context = nullptr;
    // Set by openPanel() and cleared by closePanel(). While it is null, find() returns null and
    // does not search a page the stack may have destroyed.
    QQuickItem *m_page = nullptr;

    FakeTalkRelay *relay() const { return FakeTalkRelay::of(&m_h->server); }
    QQuickItem *find(const char *name) const
    {
        return m_page ? m_page->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    }
    // A missing or hidden item gives an empty text, so comparing with a real text also checks that
    // the item is on screen.
    QString textOf(const char *name) const
    {
        auto *item = find(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    // Clicks the centre of the item in window coordinates. A hidden or disabled item fails the
    // check, where a click on it would simply have no effect.
    void tap(const char *name)
    {
        auto *item = find(name);
        QVERIFY2(item && item->isVisible() && item->isEnabled(), name);
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    // The expression sees the names set on m_context: stack, testComponent and frontCamera.
    QVariant evaluate(const QString &expression)
    {
        QQmlExpression e(m_context, nullptr, expression);
        return e.evaluate();
    }
    void openPanel()
    {
        m_page = qobject_cast<QQuickItem *>(
            evaluate(QStringLiteral("stack.push(testComponent, {cam: frontCamera})")).value<QObject *>());
        QVERIFY(m_page);
        QTRY_VERIFY(find("talkMainButton") && find("talkMainButton")->isVisible());
        // The stack takes no input while its page slides in.
        QTRY_VERIFY(!evaluate(QStringLiteral("stack.busy")).toBool());
    }
    void closePanel()
    {
        // Popping to null takes off everything above the stack's first page.
        evaluate(QStringLiteral("stack.pop(null)"));
        m_page = nullptr;
    }
    // Looks at both ends, the application's pipelines and the relay's sessions and pipelines.
    // Release takes a moment, so callers poll this with QTRY_VERIFY.
    bool released() const
    {
        return TalkPipeline::livePipelines() == 0 && relay()->openSessions() == 0 && relay()->livePipelines() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front", "yard" });
        m_h->world.withLogin();
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        // The camera is called front, yet the panel is expected to choose Front_TwoWay over the
        // stream with the plain name.
        m_h->server.script("GET",
            QStringLiteral("/api/go2rtc/streams"),
            FakeResponse::json(QJsonObject { { "front", QJsonObject {} }, { "Front_TwoWay", QJsonObject {} } }));
        m_h->start();
        TalkPipeline::Options audio;
        // A generated tone replaces the microphone and a sink that discards its input replaces the
        // speaker, so no audio device is needed. The options are set before a panel starts its
        // first pipeline.
        audio.source = QStringLiteral("audiotestsrc is-live=true wave=sine volume=0.3");
        audio.sink = QStringLiteral("fakesink sync=false");
        audio.loopbackOnly = true;
        PlayerState::of(AppServices::installed())->setTalkOptions(audio);
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));

        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        QVERIFY(stack);
        m_component = new QQmlComponent(m_h->engine.get(), this);
        m_component->setData(R"(
            import QtQuick
            import QtQuick.Controls
            import App
            Page {
                id: page
                property cameraDeviceEntity cam
                TwoWayTalkPanel { anchors.fill: parent; camera: page.cam }
            })",
            QUrl(QStringLiteral("qrc:/qt/qml/App/TalkTestPage.qml")));
        // The text is compiled within setData(), so a mistake in the QML shows up here with its
        // message and not later as a page that fails to open.
        QVERIFY2(m_component->isReady(), qPrintable(m_component->errorString()));
        m_context = new QQmlContext(m_h->engine->rootContext(), this);
        m_context->setContextProperty(QStringLiteral("stack"), stack);
        m_context->setContextProperty(QStringLiteral("testComponent"), m_component);
        m_context->setContextProperty(QStringLiteral("frontCamera"),
            QVariant::fromValue(CameraDeviceEntity::fromServerName("front")));
    }
    void cleanupTestCase() { delete m_h; }

    void talkAndStopByTaps()
    {
        openPanel();
        QTRY_COMPARE(textOf("talkStreamField"), QStringLiteral("Front_TwoWay"));
        QCOMPARE(textOf("talkStatus"), QStringLiteral("Selected go2rtc stream: Front_TwoWay"));
        QVERIFY(!find("talkMuteButton")->isEnabled());

        tap("talkMainButton");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("talkStatus"),
            QStringLiteral("Camera audio received. You can talk now."),
            scaledMs(20000));
        QCOMPARE(textOf("talkMainButton"), QStringLiteral("Stop Talk"));
        QVERIFY(!find("talkStreamField")->isEnabled());
        QVERIFY(textOf("talkEndpoint").startsWith(QLatin1String("Endpoint: ws://")));
        // The password stored in initTestCase() must not appear in the address shown to the user.
        QVERIFY(!textOf("talkEndpoint").contains(QLatin1String("secret")));
        // The status text alone would not prove that sound flows; packets counted at the relay do.
        QTRY_VERIFY(relay()->rtpPacketsReceived() > 0);

        tap("talkMuteButton");
        QTRY_COMPARE(textOf("talkMuteButton"), QStringLiteral("Unmute"));
        QCOMPARE(textOf("talkStatus"), QStringLiteral("Microphone muted"));

        tap("talkMainButton");
        QTRY_COMPARE(textOf("talkStatus"), QStringLiteral("Talk stopped"));
        QCOMPARE(textOf("talkMainButton"), QStringLiteral("Start Talk"));
        QVERIFY(find("talkStreamField")->isEnabled());
        // Checked while the panel is still open: stopping must free everything without the page
        // being closed.
        QTRY_VERIFY(released());
        closePanel();
    }

    void leavingMidStartLeavesNothing()
    {
        relay()->setMode(FakeTalkRelay::Mode::NeverAnswer);
        // The relay is shared with the earlier test, which has already sent it an offer, so the
        // check below compares with this starting count and not with zero.
        const int offers = relay()->offersReceived();
        openPanel();
        tap("talkMainButton");
        QTRY_COMPARE(textOf("talkMainButton"), QStringLiteral("Connecting..."));
        // Once the offer has arrived, the start is truly halfway: a pipeline is running and the
        // answer will not come. Closing the panel earlier would test less.
        QTRY_COMPARE_WITH_TIMEOUT(relay()->offersReceived(), offers + 1, scaledMs(20000));
        QVERIFY(TalkPipeline::livePipelines() > 0);
        closePanel();
        QTRY_VERIFY(released());
        // The mode belongs to the shared relay and would otherwise stay in force for a test added
        // after this one.
        relay()->setMode(FakeTalkRelay::Mode::Answer);
    }
};

QTEST_MAIN(TestTalkPanel)
#include "tst_talkpanel.moc"
