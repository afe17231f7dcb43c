/*
 * Drives the camera player's PTZ tab with real mouse and key events and compares what arrives at a
 * separate MQTT subscriber with the expected command list. One application window and one broker
 * serve the whole run: initTestCase starts the broker, saves a server config that points at it and
 * only then starts the application. Each test opens the tab through the application's navigator,
 * finds controls by object name and reads the two state objects behind the page. cleanup clears
 * scripted server answers and closes the tab, so the next test begins from the home screen.
 * Helpers that verify can return early without ending the test, which is why tests check
 * currentTestFailed after openTab.
 */
#include "cameradeviceentity.h"
#include "mosquittobroker.h"
#include "ptzpanelstate.h"
#include "ptztabstate.h"
#include "quickwaits.h"
#include "shellharness.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QtTest>

/// The camera player's PTZ tab in the real application window, against the fake server and a real
/// mosquitto; every command is checked as a subscriber on the broker receives it.
class TestPtzPanel : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    // Shared by all tests. The saved config takes its port once, so a test that stops the broker
    // has to start it again.
    MosquittoBroker m_broker;
    // Becomes null by itself when the page is destroyed. closeTab waits for exactly that, and
    // tabState then returns null instead of reading a dead item.
    QPointer<QQuickItem> m_tab;

    // Depth-first search that returns the first match, with a parent tested before its children.
    // Only visible items match, so a control in a closed popup or a hidden page counts as absent;
    // tests rely on this to check that a tip is not shown.
    static QQuickItem *find(QQuickItem *root, const QString &name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name && root->isVisible())
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (auto *hit = find(child, name))
                return hit;
        }
        return nullptr;
    }
    QQuickItem *item(const QString &name) const
    {
        // Climbs to the topmost item before searching, so that items outside the content item,
        // such as an open popup's, can be found too.
        QQuickItem *top = m_h->window()->contentItem();
        while (top->parentItem())
            top = top->parentItem();
        return find(top, name);
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *it = item(name);
        // A missing item gives a null string, so a comparison against expected text fails or keeps
        // polling instead of crashing.
        return it ? it->property("text").toString() : QString();
    }
    QPoint centreOf(QQuickItem *it) const
    {
        // Scene coordinates are what QTest's mouse functions take for a window. A 48 by 48 item at
        // scene position (100, 200) gives (124, 224).
        return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
    }
    void click(const QString &name)
    {
        QQuickItem *it = item(name);
        // A failed check here leaves only this helper: the test is marked as failed, but the
        // caller's next line still runs.
        QVERIFY2(it, qPrintable(name));
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, centreOf(it));
    }
    PtzTabState *tabState() const { return m_tab ? m_tab->property("tabState").value<PtzTabState *>() : nullptr; }
    PtzPanelState *panelState() const
    {
        // Looked up anew on each call and only among visible items, so the result is null once the
        // panel is gone. Don't keep the pointer across a close.
        QQuickItem *panel = item(QStringLiteral("ptzPanel"));
        return panel ? panel->property("panelState").value<PtzPanelState *>() : nullptr;
    }
    /// The application's AppNavigator, called as a page's script would.
    QJSValue navigatorCall(const QString &script, const QJSValueList &args = {})
    {
        // Evaluating in the window's own QML context is what lets the script resolve AppNavigator.
        // The script is a function in parentheses, so evaluating it yields the function itself,
        // and the arguments are passed as values rather than pasted into the text.
        QQmlExpression expression(qmlContext(m_h->window()), m_h->window(), script);
        const QJSValue function = expression.evaluate().value<QJSValue>();
        return function.call(args);
    }
    /// Opens the PTZ tab for `camera` the way the player's tab bar does: by name, with the camera.
    void openTab(const QString &camera)
    {
        const QJSValue result = navigatorCall(
            QStringLiteral("(function(camera) { return AppNavigator.open(\"PtzTab\", { camera: camera }); })"),
            { m_h->engine->toScriptValue(CameraDeviceEntity::fromServerName(camera)) });
        // An exception thrown in the script comes back as an error value, so it has to be checked
        // before the result is used as a page.
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        auto *page = qobject_cast<QQuickItem *>(result.toQObject());
        QVERIFY(page);
        m_tab = page;
        // The waits go from data to pixels: the PTZ info request has ended, the panel exists, the
        // stack's transition is over and frames have been drawn. Clicking earlier could use
        // coordinates of an item that is still moving.
        QTRY_VERIFY(tabState() && !tabState()->loading());
        QTRY_VERIFY(panelState());
        QTRY_VERIFY(!stackBusy());
        QVERIFY(waitForFrames(m_h->window()));
    }
    bool stackBusy() const
    {
        // A stack that can't be found counts as not busy.
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        return stack && stack->property("busy").toBool();
    }
    void closeTab()
    {
        navigatorCall(QStringLiteral("(function() { AppNavigator.back(); })"));
        // Waits for the page object to be destroyed, not just hidden, and then for the transition,
        // so that the next test opens its tab on an idle stack.
        QTRY_VERIFY(!m_tab);
        QTRY_VERIFY(!stackBusy());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The broker comes first because the config needs its port, and the config is saved before
        // start so that the application finds a server and goes to HomeShell.
        QVERIFY(m_broker.start());
        m_h = new ShellHarness;
        auto config = m_h->world.config(false);
        config.mqttHost = QStringLiteral("127.0.0.1");
        config.mqttPort = m_broker.port();
        config.mqttUsername = QString::fromLatin1(MosquittoBroker::kUser);
        config.mqttPassword = QString::fromLatin1(MosquittoBroker::kPassword);
        QVERIFY(QCoro::waitFor(m_h->world.repository()->saveServer(config)));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        // The common size for all tests; wideAndCompact returns to it at its end.
        m_h->window()->resize(900, 760);
    }
    void cleanup()
    {
        // Without this a scripted PTZ answer would also be served to the next test. The tab may
        // still be open here, as most tests leave it to be closed by this function.
        m_h->server.clearScripts();
        if (m_tab)
            closeTab();
    }
    // The harness goes while m_broker, a member, still exists, so the application's connections
    // end before the broker does.
    void cleanupTestCase() { delete m_h; }

    // CONT: a held Left sends the move and SPEED_60 at once and every 160 ms, then STOP on release.
    void continuousHoldSendsPairsThenStop()
    {
        // Subscribed before the tab opens, so that no command can be sent unseen.
        MqttSubscriber sub;
        QVERIFY(sub.start(m_broker, QStringLiteral("frigate/front_door/ptz")));
        openTab(QStringLiteral("front_door"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(panelState()->padEnabled());
        QCOMPARE(panelState()->stepMode(), false);

        QQuickItem *left = item(QStringLiteral("ptzPad_MOVE_LEFT"));
        QVERIFY(left);
        // Times of the moves in ms since the press. The check further down sets only a lower bound
        // with 1 ms of slack: the fourth move must come at least 160 * 3 - 1 = 479 ms after the
        // first, and a slow machine may take longer.
        QList<qint64> moves;
        QElapsedTimer clock;
        // Context object of the connection below: when it leaves scope the connection ends, so the
        // lambda can't touch this test's locals after they are gone.
        QObject guard;
        // Release right after the fourth pair, as a hand lifted at 500 ms would.
        connect(panelState(), &PtzPanelState::commandIssued, &guard, [&](const QString &c) {
            if (c == QLatin1String("MOVE_LEFT"))
                moves << clock.elapsed();
            // Waits for the speed that belongs to the fourth move. Releasing on the move itself
            // would cut the pair in two.
            if (c.startsWith(QLatin1String("SPEED_")) && moves.size() == 4)
                QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, centreOf(left));
        });
        // Started before the press because the first move is issued at once and its time is read
        // in the handler.
        clock.start();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, centreOf(left));
        // Four pairs and one STOP: 4 * 2 + 1 = 9.
        QTRY_COMPARE(sub.payloads().size(), 9);
        QCOMPARE(sub.payloads(),
            (QList<QByteArray> { "MOVE_LEFT",
                "SPEED_60",
                "MOVE_LEFT",
                "SPEED_60",
                "MOVE_LEFT",
                "SPEED_60",
                "MOVE_LEFT",
                "SPEED_60",
                "STOP" }));
        // On the 160 ms cadence (a late tick does not push the later ones back).
        for (int i = 1; i < moves.size(); ++i)
            QVERIFY2(moves[i] - moves[0] >= 160 * i - 1, qPrintable(QString::number(moves[i] - moves[0])));
        QVERIFY(!panelState()->holding());
        // The hold has ended: no further move follows the STOP on the next ticks.
        QVERIFY(staysFalse(
            [&] {
                return sub.payloads().size() > 9;
            },
            scaledMs(3 * 160)));
        // The broker saw one MQTT 3.1 connection with keep-alive 20 from this tab.
        const auto lines = m_broker.connections(tabState()->clientId().toUtf8());
        // All nine messages went over a single connection; a reconnect per command would show more
        // lines for this client id.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("p1, c1, k20"), lines.first().constData());
    }

    // Both stop buttons send STOP twice; the mode switch sends two STOPs; the speed slider sends
    // nothing until the next move; the sheet's D-pad steps with STOP 260 ms later.
    void stopsModeSpeedAndStep()
    {
        MqttSubscriber sub;
        QVERIFY(sub.start(m_broker, QStringLiteral("frigate/front_door/ptz")));
        openTab(QStringLiteral("front_door"));
        if (QTest::currentTestFailed())
            return;
        click(QStringLiteral("ptzPad_STOP"));
        click(QStringLiteral("ptzStripStop"));
        // Two buttons with two STOPs each make 4.
        QTRY_COMPARE(sub.payloads().size(), 4);

        click(QStringLiteral("ptzSettings"));
        QTRY_VERIFY(item(QStringLiteral("ptzSettingsSheet")) || item(QStringLiteral("ptzModeStep")));
        // The sheet has to come to rest first, or the clicks below would aim at places its
        // controls are only passing through.
        QTRY_VERIFY(popupsSettled(m_h->window()));
        QCOMPARE(textOf(QStringLiteral("ptzPillMode")), QStringLiteral("CONT"));
        QCOMPARE(textOf(QStringLiteral("ptzPillSpeed")), QStringLiteral("SPD 60%"));
        QCOMPARE(textOf(QStringLiteral("ptzPillPt")), QStringLiteral("PT ✓"));
        // The fake camera says "zoom": that counts as zoom.
        QCOMPARE(textOf(QStringLiteral("ptzPillZoom")), QStringLiteral("Zoom ✓"));
        click(QStringLiteral("ptzModeStep"));
        // The switch to step mode adds two STOPs: 4 + 2 = 6.
        QTRY_COMPARE(sub.payloads().size(), 6);
        QVERIFY(panelState()->stepMode());

        QQuickItem *slider = item(QStringLiteral("ptzSpeedSlider"));
        // Key events go to the focused item, so the slider needs the focus before the keys are
        // sent.
        slider->forceActiveFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(m_h->window(), Qt::Key_Left);
        // Three presses take the speed from 60 to 30, so one key press is worth 10 percent.
        QCOMPARE(panelState()->speedPercent(), 30);
        QVERIFY(staysFalse(
            [&] {
                return sub.payloads().size() > 6;
            },
            scaledMs(200)));

        QElapsedTimer clock;
        QObject guard;
        // -1 means that no STOP has been seen yet. The connection is made after the six earlier
        // STOPs, so the first one it records belongs to the step.
        qint64 stoppedAt = -1;
        connect(panelState(), &PtzPanelState::commandIssued, &guard, [&](const QString &c) {
            if (c == QLatin1String("STOP") && stoppedAt < 0)
                stoppedAt = clock.elapsed();
        });
        clock.start();
        click(QStringLiteral("ptzSheet_MOVE_UP"));
        // The step adds a move, its speed and the delayed STOP: 6 + 3 = 9. SPEED_30 shows that the
        // slider's value went out with this move.
        QTRY_COMPARE(sub.payloads().size(), 9);
        QCOMPARE(sub.payloads(),
            (QList<QByteArray> { "STOP", "STOP", "STOP", "STOP", "STOP", "STOP", "MOVE_UP", "SPEED_30", "STOP" }));
        // 260 ms less 1 ms for rounding. There is no upper limit, so a loaded machine does not
        // fail the test.
        QVERIFY2(stoppedAt >= 259, qPrintable(QString::number(stoppedAt)));
        QVERIFY(staysFalse(
            [&] {
                return sub.payloads().size() > 9;
            },
            scaledMs(200)));
    }

    // Without pt the pad is off, the sheet says so and at most 18 presets show; a trimmed preset
    // goes out; Refresh disables the pad, stop, settings and refresh until the answer, not zoom.
    void capabilitiesPresetsAndRefresh()
    {
        // 25 presets in all, " gate " and p1 to p24, which is more than the 18 that may show. The
        // first has blanks around it to test the trimming.
        QJsonArray presets;
        presets.append(QStringLiteral(" gate "));
        for (int i = 1; i < 25; ++i)
            presets.append(QStringLiteral("p%1").arg(i));
        // Scripted before the tab opens, because the tab asks for this answer while it loads. The
        // features name zoom but not pt.
        m_h->server.script("GET",
            QStringLiteral("/api/front_door/ptz/info"),
            FakeResponse::json(QJsonObject { { QStringLiteral("name"), QStringLiteral("front_door") },
                { QStringLiteral("features"), QJsonArray { QStringLiteral("zoom") } },
                { QStringLiteral("presets"), presets } }));
        MqttSubscriber sub;
        QVERIFY(sub.start(m_broker, QStringLiteral("frigate/front_door/ptz")));
        openTab(QStringLiteral("front_door"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!panelState()->padEnabled());
        QVERIFY(!item(QStringLiteral("ptzPad"))->isEnabled());
        QVERIFY(item(QStringLiteral("ptzZoomIn"))->isEnabled());
        QVERIFY(item(QStringLiteral("ptzStripStop"))->isEnabled());

        click(QStringLiteral("ptzSettings"));
        QTRY_VERIFY(item(QStringLiteral("ptzSheetStop")));
        QTRY_VERIFY(popupsSettled(m_h->window()));
        QCOMPARE(textOf(QStringLiteral("ptzPillPt")), QStringLiteral("PT ×"));
        QVERIFY(item(QStringLiteral("ptzTipPt")));
        QVERIFY(!item(QStringLiteral("ptzTipZoom")));
        QVERIFY(!item(QStringLiteral("ptzSheet_MOVE_UP"))->isEnabled());
        QCOMPARE(item(QStringLiteral("ptzPresets"))->childItems().size() - 1, 18); // the Repeater is a child too
        QQuickItem *first = nullptr;
        // The first preset button stands for " gate ", so clicking it must send "preset_gate"
        // without the blanks.
        for (QQuickItem *child : item(QStringLiteral("ptzPresets"))->childItems()) {
            if (child->objectName() == QLatin1String("ptzPreset")) {
                first = child;
                break;
            }
        }
        QVERIFY(first);
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, centreOf(first));
        QTRY_COMPARE(sub.payloads(), (QList<QByteArray> { "preset_gate" }));
        click(QStringLiteral("ptzSheetStop"));
        QTRY_COMPARE(sub.payloads().size(), 2);
        QTRY_VERIFY(popupsSettled(m_h->window()));

        // From here the server gives its default answer, which supports pt, so the pad that was
        // off comes back on after the refresh.
        m_h->server.clearScripts();
        click(QStringLiteral("ptzRefresh"));
        // Checked straight after the click, with no wait in between: loading has to be set while
        // the click is handled. The checks that follow also run without a wait, so they see the
        // state before the answer is processed.
        QVERIFY(tabState()->loading());
        QVERIFY(!item(QStringLiteral("ptzPad"))->isEnabled());
        QVERIFY(!item(QStringLiteral("ptzStripStop"))->isEnabled());
        QVERIFY(!item(QStringLiteral("ptzSettings"))->isEnabled());
        QVERIFY(!item(QStringLiteral("ptzRefresh"))->isEnabled());
        QVERIFY(item(QStringLiteral("ptzZoomIn"))->isEnabled());
        QTRY_VERIFY(!tabState()->loading());
        QVERIFY(item(QStringLiteral("ptzPad"))->isEnabled());
    }

    // A PTZ answer that is HTML gives no information: every control stays active, no tips.
    void htmlAnswerLeavesEverythingActive()
    {
        // The request succeeds but its body is a page instead of JSON, so there is nothing to read
        // capabilities from.
        m_h->server.script("GET",
            QStringLiteral("/api/front_door/ptz/info"),
            FakeResponse::html("<html><body>Bad gateway</body></html>"));
        openTab(QStringLiteral("front_door"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!tabState()->infoPresent());
        // No information is treated differently from information that lacks pt: the pills show ×
        // in both cases, but here the pad stays enabled and no tip appears.
        QVERIFY(panelState()->padEnabled());
        QVERIFY(item(QStringLiteral("ptzStripStop"))->isEnabled());
        QCOMPARE(panelState()->ptPill(), QStringLiteral("PT ×"));
        QCOMPARE(panelState()->zoomPill(), QStringLiteral("Zoom ×"));
        QVERIFY(!panelState()->showPtTip() && !panelState()->showZoomTip());
    }

    // A move still held when the screen closes or the panel is disposed is stopped.
    void closingMidHoldSendsStop_data()
    {
        QTest::addColumn<bool>("disposePanel");
        QTest::newRow("screen closed") << false;
        QTest::newRow("panel disposed") << true;
    }
    void closingMidHoldSendsStop()
    {
        QFETCH(bool, disposePanel);
        MqttSubscriber sub;
        QVERIFY(sub.start(m_broker, QStringLiteral("frigate/front_door/ptz")));
        openTab(QStringLiteral("front_door"));
        if (QTest::currentTestFailed())
            return;
        // Read before the close, since the tab's state can't be reached afterwards.
        const QByteArray id = tabState()->clientId().toUtf8();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, centreOf(item(QStringLiteral("ptzPad_MOVE_RIGHT"))));
        // At least one full pair has gone out, so there is a move under way that needs stopping.
        QTRY_VERIFY(sub.payloads().size() >= 2);
        QVERIFY(panelState()->holding());
        if (disposePanel) {
            // Gone without a release or a cancel reaching its buttons.
            QPointer<QQuickItem> panel = item(QStringLiteral("ptzPanel"));
            // Destroys the panel from the event loop while the button is still down. The tab
            // itself stays open and cleanup closes it.
            panel->deleteLater();
            QTRY_VERIFY(!panel);
        } else {
            closeTab();
        }
        QTRY_COMPARE(sub.payloads().last(), QByteArray("STOP"));
        // 400 ms spans two further ticks of 160 ms, so a repeat timer that outlived the panel
        // would show up as a move after the STOP.
        QVERIFY(staysFalse(
            [&] {
                return sub.payloads().last() != "STOP";
            },
            scaledMs(400)));
        // Comes after the STOP has been checked, so it can't be what caused it. It also keeps the
        // pressed button from carrying over into the next test.
        QTest::mouseRelease(m_h->window(), Qt::LeftButton);
        if (!disposePanel) {
            // The connection closes with the screen.
            QTRY_VERIFY(m_broker.log().contains("Client " + id + " disconnected"));
        }
    }

    // Broker down: each press shows its own failure.
    void brokerDownShowsEachFailure()
    {
        openTab(QStringLiteral("front_door"));
        if (QTest::currentTestFailed())
            return;
        // Stopped only after the tab has opened, so the failures come from sending and not from
        // loading.
        m_broker.stop();
        QSignalSpy failed(tabState(), &PtzTabState::sendFailed);
        click(QStringLiteral("ptzStripStop"));
        // The strip's stop button sends two STOPs, and each reports a failure of its own.
        QTRY_COMPARE(failed.size(), 2);
        for (const auto &args : failed)
            QVERIFY2(
                args.first().toString().startsWith(QStringLiteral("PTZ send failed: Exception: MQTT not connected: ")),
                qPrintable(args.first().toString()));
        // The message on screen ends up being that of the last failure.
        QTRY_COMPARE(textOf(QStringLiteral("snackText")), failed.last().first().toString());
        QVERIFY(!tabState()->sending());
        // The broker is shared, so it has to run again for whatever follows.
        QVERIFY(m_broker.start());
    }

    // Screenshots of the panel wide and compact.
    void wideAndCompact_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("wide") << QSize(900, 760) << false << false;
        QTest::newRow("compact") << QSize(240, 460) << true << true;
    }
    void wideAndCompact()
    {
        QFETCH(QSize, size);
        QFETCH(bool, compact);
        QFETCH(bool, wraps);
        // Resized before the tab opens, so the panel is laid out for this size from the start.
        m_h->window()->resize(size);
        openTab(QStringLiteral("front_door"));
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(panelState()->compact(), compact);
        QTRY_COMPARE(panelState()->stripWraps(), wraps);
        QQuickItem *up = item(QStringLiteral("ptzPad_MOVE_UP"));
        QCOMPARE(int(up->height()), compact ? 44 : 48);
        QVERIFY(waitForFrames(m_h->window()));
        const QImage shot = m_h->window()->grabWindow();
        QVERIFY(!shot.isNull());
        // The row name makes the file name, ptz-panel-wide.png or ptz-panel-compact.png, so the
        // rows don't overwrite each other.
        const QString path =
            QStringLiteral(TEST_BUILD_DIR "/ptz-panel-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(shot.save(path));
        // Every pad button lies inside the window.
        const QRectF pad = up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(size)).contains(pad));
        // Gives the shared window its common size back, since a compact window would change the
        // layout for later tests.
        m_h->window()->resize(900, 760);
        QVERIFY(waitForFrames(m_h->window()));
    }
};

// The tests need a window and input events, hence the full application object.
QTEST_MAIN(TestPtzPanel)
#include "tst_ptzpanel.moc"
