// The settings screen's server and MQTT editors as the user reaches them: through the shell, in a
// real window, against two fake servers and real mosquitto brokers.
#include "camerastate.h"
#include "homeshellstate.h"
#include "mosquittobroker.h"
#include "mqtteditorstate.h"
#include "quickwaits.h"
#include "servereditorstate.h"
#include "settingspagestate.h"
#include "shellharness.h"
#include "waits.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>

// One shell runs for the whole suite, and the tests reach it in two ways: helpers tap and type in
// the window as a user would, and accessors read the state objects behind the pages and sheets.
// The tests share the stored account, so one that saves either calls restoreHome() or saves the
// first server back, and cleanup() closes the sheets between them. A test can then begin by
// opening its sheet on a known record.
class TestSettingsEditors : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    FakeFrigateServer m_other; // a second server the editor can move to
    FrigateServerConfig m_home; // the record the suite starts from and returns to

    // Holds while the shell is the current screen. On another page the property has another type
    // and the cast gives null.
    HomeShellState *shell() const { return m_h->currentScreen()->property("pageState").value<HomeShellState *>(); }
    // Searches by object name through the whole object tree, hidden items included. To ask what
    // the user sees, shown() is the one to use.
    QQuickItem *find(const QString &name) const { return m_h->window()->findChild<QQuickItem *>(name); }
    // Looked up at every call, since switching the section builds the settings page anew and a
    // kept pointer would belong to the old page.
    SettingsPageState *state() const
    {
        auto *page = find(QStringLiteral("settingsPage"));
        return page ? page->property("pageState").value<SettingsPageState *>() : nullptr;
    }
    // The sheet is searched as a plain QObject because a Qt Quick popup is not an item itself. The
    // editor it returns lives as long as the settings page's sheet does, so a spy on it has to be
    // made again after the page was rebuilt.
    ServerEditorState *server() const
    {
        auto *sheet = m_h->window()->findChild<QObject *>(QStringLiteral("serverEditorSheet"));
        return sheet ? sheet->property("editor").value<ServerEditorState *>() : nullptr;
    }
    MqttEditorState *mqtt() const
    {
        auto *sheet = m_h->window()->findChild<QObject *>(QStringLiteral("mqttEditorSheet"));
        return sheet ? sheet->property("editor").value<MqttEditorState *>() : nullptr;
    }
    // A sheet that doesn't exist counts as closed. A Qt Quick popup is "opened" only when its
    // opening animation is over, and stops being so as soon as it starts to close. That is why
    // callers also wait for popupsSettled().
    bool sheetOpen(const char *name) const
    {
        auto *sheet = m_h->window()->findChild<QObject *>(QLatin1String(name));
        return sheet && sheet->property("opened").toBool();
    }
    // Walks the visual tree from the top, parents before their children. A hidden child ends its
    // branch, so everything found is really visible. The root itself isn't tested.
    static QList<QQuickItem *> visibleNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        for (auto *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName() == name)
                out << child;
            out += visibleNamed(child, name);
        }
        return out;
    }
    // Gives the first match or null. Callers wait for it in a QTRY check before they use the
    // result.
    QQuickItem *shown(const QString &name) const
    {
        // The window's overlay with the sheets is a child of its content item too.
        const auto items = visibleNamed(m_h->window()->contentItem(), name);
        return items.isEmpty() ? nullptr : items.first();
    }
    // Looks for an item whose text equals the given one exactly; part of a text is no match.
    // Without a root, or with a null one, the whole window is searched.
    bool textShown(const QString &text, QQuickItem *root = nullptr) const
    {
        if (!root)
            root = m_h->window()->contentItem();
        for (auto *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->property("text").toString() == text || textShown(text, child))
                return true;
        }
        return false;
    }
    // An absent item gives a text of its own and not an empty string. A check for an empty field
    // then can't pass just because the field is missing, and a failure message says what happened.
    QString shownText(const QString &name) const
    {
        auto *item = shown(name);
        return item ? item->property("text").toString() : QStringLiteral("<not shown>");
    }
    // Scrolls whatever Flickable holds the item so that it is on screen.
    void reveal(QQuickItem *item)
    {
        // Climbs from the item to the nearest scrolling view and stops there, so views further out
        // are not moved.
        for (auto *p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            auto *content = p->property("contentItem").value<QQuickItem *>();
            const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
            // The furthest the view can scroll. It is 0 when the content is shorter than the view,
            // which keeps the range below valid.
            const qreal most = qMax(0.0, p->property("contentHeight").toReal() - p->height());
            // Places the item a third of the way down and keeps the result in range. With a view
            // 600 high and content 1500 high the limit is 900: an item at 700 scrolls to 700 - 200
            // = 500, one at 100 would give -100 and scrolls to 0.
            p->setProperty("contentY", qBound(0.0, y - p->height() / 3, most));
            return;
        }
    }
    // The steps build on each other: the item has to exist, the page stack and popups have to be
    // at rest, and the item has to be scrolled into view. Only then is its position worth
    // computing. A click sent earlier would land where the item was.
    void tapShown(const QString &name)
    {
        QTRY_VERIFY2(shown(name), qPrintable(name));
        // While the stack is busy a page is still sliding in or out, and the positions of its
        // items change from frame to frame.
        QTRY_VERIFY(!m_h->window()->findChild<QObject *>(QStringLiteral("rootStack"))->property("busy").toBool());
        reveal(shown(name));
        QVERIFY(waitForFrames(m_h->window()));
        QTRY_VERIFY(popupsSettled(m_h->window()));
        // Looked up again, because frames have passed and the list may have replaced the item in
        // the meantime. A disabled item fails the test here with its name, where a click without
        // effect would be hard to explain later.
        auto *item = shown(name);
        QVERIFY2(item->isEnabled(), qPrintable(name + " is disabled"));
        // The sheet's footer grows with a result: the item's middle must be inside the part of its
        // scrolling area that shows, not under the footer.
        for (auto *p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            // Mapped to the view itself and not to its content, so 0 to height() is exactly the
            // part that shows. Only the vertical position matters for these sheets.
            const auto middleShown = [item, p] {
                const QPointF middle = item->mapToItem(p, QPointF(item->width() / 2, item->height() / 2));
                return middle.y() > 0 && middle.y() < p->height();
            };
            if (!middleShown())
                reveal(item);
            // The layout may need some frames after the second scroll, so the position is tried
            // repeatedly before it counts as a failure.
            QTRY_VERIFY2(middleShown(), qPrintable(name + " is out of its sheet's view"));
            break;
        }
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        // clickAt() reports whether the click could be sent, and the test fails here if it
        // couldn't.
        QVERIFY(clickAt(m_h->window(), at));
    }
    // Replaces a field's text the way a user does: select all, type.
    void typeInto(const QString &name, const QString &text)
    {
        // The tap also brings the field into view and gives it the focus that the key strokes
        // below need.
        tapShown(name);
        auto *field = shown(name);
        QTRY_VERIFY(field->hasActiveFocus());
        // Select all and delete, so that an empty text leaves an empty field, which some tests ask
        // for.
        QTest::keyClick(m_h->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_h->window(), Qt::Key_Backspace);
        // Qt 6.4 has no keyClicks for a QWindow.
        for (const QChar c : text)
            QTest::keyClick(m_h->window(), c.toLatin1());
        // Compares the whole field at the end, so a key stroke that was lost or changed is noticed
        // here and not in a later check.
        QTRY_COMPARE(field->property("text").toString(), text);
    }
    // Taps the switch inside a tile or row.
    void tapSwitchIn(const QString &name)
    {
        // For tiles where the switch is a part of a larger item. The switch is found by its type,
        // as it has no name of its own to search for.
        QTRY_VERIFY2(shown(name), qPrintable(name));
        for (auto *child : shown(name)->findChildren<QQuickItem *>()) {
            if (child->inherits("QQuickSwitch")) {
                reveal(child);
                QVERIFY(waitForFrames(m_h->window()));
                const QPoint at = child->mapToScene(QPointF(child->width() / 2, child->height() / 2)).toPoint();
                QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
                return;
            }
        }
        // Reached when the loop has gone through all children without a switch; a successful tap
        // returns from inside it.
        QFAIL(qPrintable("no switch in " + name));
    }
    // The row is tapped up to three times, but only while the sheet isn't open, so a second tap
    // can't land on an open sheet. The check after the loop decides; the loop itself reports no
    // failure.
    void openServerSheet()
    {
        // A sheet that is still closing would take the tap meant for the row.
        QTRY_VERIFY(popupsSettled(m_h->window()));
        // On a busy machine the list now and then takes a tap as the start of a drag; a person
        // taps again.
        for (int attempt = 0; attempt < 3 && !sheetOpen("serverEditorSheet"); ++attempt) {
            tapShown(QStringLiteral("settingsRow_serverAddress"));
            // The result of the wait is not used, because the loop condition asks again.
            QTest::qWaitFor(
                [this] {
                    return sheetOpen("serverEditorSheet");
                },
                scaledMs(2000));
        }
        QTRY_VERIFY(sheetOpen("serverEditorSheet"));
        QTRY_VERIFY(popupsSettled(m_h->window()));
    }
    // Works as openServerSheet() does, with the MQTT row and its sheet.
    void openMqttSheet()
    {
        QTRY_VERIFY(popupsSettled(m_h->window()));
        for (int attempt = 0; attempt < 3 && !sheetOpen("mqttEditorSheet"); ++attempt) {
            tapShown(QStringLiteral("settingsRow_mqtt"));
            QTest::qWaitFor(
                [this] {
                    return sheetOpen("mqttEditorSheet");
                },
                scaledMs(2000));
        }
        QTRY_VERIFY(sheetOpen("mqttEditorSheet"));
        QTRY_VERIFY(popupsSettled(m_h->window()));
    }
    // Opens a sheet or dialog of the screen from its row.
    void openFromRow(const QString &row, const QString &sheet)
    {
        QTRY_VERIFY(popupsSettled(m_h->window()));
        // Kept in a variable because the calls below use its character pointer, which is valid
        // only as long as the array exists.
        const QByteArray name = sheet.toLatin1();
        for (int attempt = 0; attempt < 3 && !sheetOpen(name.constData()); ++attempt) {
            tapShown(row);
            QTest::qWaitFor(
                [&] {
                    return sheetOpen(name.constData());
                },
                scaledMs(2000));
        }
        QTRY_VERIFY(sheetOpen(name.constData()));
        QTRY_VERIFY(popupsSettled(m_h->window()));
    }
    // Whole inside the window and inside every scrolling view that holds it: a user sees it.
    bool inView(QQuickItem *item) const
    {
        if (!item || !item->isVisible())
            return false;
        // The rectangle is taken in scene coordinates, so it can be compared with the window and
        // with every view around it. An item that is cut off by a single pixel counts as out of
        // view.
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRectF window(0, 0, m_h->window()->width(), m_h->window()->height());
        if (!window.contains(rect))
            return false;
        // Unlike reveal(), this goes through all the scrolling views above the item: one of them
        // is enough to hide it.
        for (auto *p = item->parentItem(); p; p = p->parentItem()) {
            if (p->inherits("QQuickFlickable")
                && !p->mapRectToScene(QRectF(0, 0, p->width(), p->height())).contains(rect))
                return false;
        }
        return true;
    }
    // Evaluates the expression in the window's own QML context, so the colour is the one the
    // running theme gives for that role.
    QColor themeColor(const QString &role) const
    {
        QQmlExpression expression(qmlContext(m_h->window()), m_h->window(), "AppTheme.colors." + role);
        return expression.evaluate().value<QColor>();
    }
    // Puts the text in the field as a paste does.
    void pasteInto(const QString &name, const QString &text)
    {
        // Used for texts too long to be typed key by key. It replaces the content of the
        // clipboard, and the paste replaces what was selected in the field.
        tapShown(name);
        QTRY_VERIFY(shown(name)->hasActiveFocus());
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(m_h->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_h->window(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(shown(name)->property("text").toString(), text);
    }
    // The object that the running application saves through. A save made here therefore reaches
    // the open pages, as one made by another screen would.
    std::shared_ptr<ServerConfigNotifier> notifier() const { return AppServices::installed()->serverConfigNotifier(); }
    // What the notifier holds as the latest record; an empty record stands for none, so a
    // comparison with m_home then fails plainly.
    FrigateServerConfig stored() const { return notifier()->lastConfig().value_or(FrigateServerConfig {}); }
    // Back to the record the suite started from, as another screen would save it.
    void restoreHome()
    {
        // Nothing to do when the record is unchanged, which also makes the call cheap after tests
        // that were refused.
        if (stored() == m_home)
            return;
        QVERIFY(QCoro::waitFor(notifier()->save(m_home)).ok());
        // The page learns of the save through the event loop, so the test waits until its address
        // shows the home server again.
        QTRY_COMPARE(state()->fields().address.host, QStringLiteral("127.0.0.1"));
    }
    // An absent list gives no names, so the caller can simply repeat the call until the expected
    // names appear.
    QStringList cameraNamesShown() const
    {
        QStringList names;
        auto *list = shown(QStringLiteral("cameraList"));
        if (!list)
            return names;
        // A lambda can't call itself by name, so the recursion goes through a std::function.
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *from) {
            if (from->objectName() == QStringLiteral("cameraName") && from->isVisible())
                names << from->property("text").toString();
            for (QQuickItem *child : from->childItems())
                collect(child);
        };
        collect(list);
        // The order of child items need not be the order on the screen. Sorting makes the result
        // comparable.
        names.sort();
        return names;
    }
    // Waits for popups and a rendered frame first, so the picture doesn't show a sheet halfway. A
    // picture that can't be written fails the test.
    void shoot(const QString &name)
    {
        QTRY_VERIFY(popupsSettled(m_h->window()));
        QVERIFY(waitForFrames(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/settings-editor-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
    }
    std::unique_ptr<QSettings> prefs() const
    {
        return std::make_unique<QSettings>(m_h->world.settingsFile(), QSettings::IniFormat);
    }
    // The tests use it in two ways: compared before and after, to show that nothing was stored,
    // and searched for a password that must not be in it.
    QString storedText() const { return m_h->world.storedText(); }

private Q_SLOTS:
    // Language, cameras and the account are set before start(), since the shell begins with what
    // it finds stored. The function returns once the settings page is ready and its banner has
    // loaded, so no test starts in the middle of that first load.
    void initTestCase()
    {
        m_h = new ShellHarness;
        prefs()->setValue(QStringLiteral("app.lang"), QStringLiteral("en"));
        m_h->world.withLogin();
        m_h->server.setCameras({ QStringLiteral("front") });
        m_other.setAuthEnabled(true);
        // The credentials differ from those of the first server. A login that carries the stored
        // password is therefore refused, which the test of wrong passwords makes use of.
        m_other.setCredentials(QStringLiteral("admin"), QStringLiteral("other-pass"));
        m_other.setCameras({ QStringLiteral("yard") });
        QVERIFY(m_other.listen());
        // Everything later compares with this record. It has no https address, and its media port,
        // 8554, is there to show that a save in either editor leaves it as it was.
        m_home = m_h->world.config(true);
        m_home.httpsBase.clear();
        m_home.mediaPort = 8554;
        QVERIFY(QCoro::waitFor(m_h->world.repository()->saveServer(m_home)));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        m_h->window()->resize(1180, 800);
        // 4 is the settings section and 0 the camera page in the calls of this suite.
        shell()->select(4);
        QTRY_VERIFY(state());
        QTRY_COMPARE(state()->status(), SettingsPageState::Status::Ready);
        QTRY_VERIFY(!state()->bannerLoading());
    }
    void cleanupTestCase() { delete m_h; }
    // Qt Test calls this after every test function and every data row, also after a failed one. An
    // open sheet, a refusing store or a slow store thus doesn't reach the next test.
    void cleanup()
    {
        // A sheet may not exist or may already be closed, and close() is called only on one that
        // is open.
        for (const char *sheet : { "serverEditorSheet", "mqttEditorSheet" }) {
            if (auto *s = m_h->window()->findChild<QObject *>(QLatin1String(sheet));
                s && s->property("opened").toBool())
                QMetaObject::invokeMethod(s, "close");
        }
        QTRY_VERIFY(popupsSettled(m_h->window()));
        m_h->world.store->setFailure({});
        m_h->world.store->setDelay(std::chrono::milliseconds(0));
    }

    // The port follows the host, the mode and SSL as the user changes them; Cancel keeps nothing.
    void serverSheetSuggestsThePort()
    {
        // The steps form one chain: the port that each step expects depends on the host, mode and
        // SSL setting left by the steps before it.
        openServerSheet();
        QCOMPARE(shownText("serverEditorHost"), QStringLiteral("127.0.0.1"));
        QCOMPARE(shownText("serverEditorPort"), QString::number(m_h->server.port()));
        QVERIFY(server()->enableAuth());
        // Editing the host keeps a typed port in IP mode.
        typeInto(QStringLiteral("serverEditorHost"), QStringLiteral("10.0.0.5"));
        // The host alone was changed, so the port still belongs to the first fake server and
        // hasn't turned into a default.
        QCOMPARE(shownText("serverEditorPort"), QString::number(m_h->server.port()));
        // SSL on: https on Frigate's TLS port, Prefer HTTPS on.
        tapShown(QStringLiteral("serverEditorSsl"));
        QTRY_COMPARE(shownText("serverEditorPort"), QStringLiteral("8971"));
        QCOMPARE(shownText("serverEditorPreview"), QStringLiteral("https://10.0.0.5:8971"));
        QCOMPARE(shownText("serverEditorScheme"), QStringLiteral("HTTPS"));
        // SSL and the preference for https are two settings; switching on the first has to bring
        // the second with it.
        QVERIFY(server()->preferHttps());
        tapSwitchIn(QStringLiteral("serverEditorBadCertTile"));
        QTRY_VERIFY(server()->allowBadCert());
        // SSL off clears both HTTPS options and returns to 5000.
        tapShown(QStringLiteral("serverEditorSsl"));
        QTRY_COMPARE(shownText("serverEditorPort"), QStringLiteral("5000"));
        QVERIFY(!server()->preferHttps() && !server()->allowBadCert());
        QVERIFY(!shown(QStringLiteral("serverEditorPreferTile")));
        // A host with its own port fills the field, on every edit.
        typeInto(QStringLiteral("serverEditorHost"), QStringLiteral("10.0.0.5:8080"));
        // The address and the port are split while typing, so the port field has followed from "8"
        // to "8080" by the end.
        QCOMPARE(shownText("serverEditorPort"), QStringLiteral("8080"));
        QCOMPARE(shownText("serverEditorPreview"), QStringLiteral("http://10.0.0.5:8080"));
        // Domain mode keeps the host's port, and empties the field for a host without one.
        tapShown(QStringLiteral("serverEditorModeDomain"));
        QTRY_VERIFY(server()->domainMode());
        // The change of mode alone doesn't drop a port that came with the host.
        QCOMPARE(shownText("serverEditorPort"), QStringLiteral("8080"));
        typeInto(QStringLiteral("serverEditorHost"), QStringLiteral("nvr.example.com"));
        tapShown(QStringLiteral("serverEditorModeIp"));
        tapShown(QStringLiteral("serverEditorModeDomain"));
        // Going to IP mode and back makes the editor work out the port again. The new host names
        // none, so the field is empty and the preview ends after the domain.
        QTRY_COMPARE(shownText("serverEditorPort"), QString());
        QCOMPARE(shownText("serverEditorPreview"), QStringLiteral("http://nvr.example.com"));
        // The eye shows the password; an empty host previews as not configured.
        QCOMPARE(shown(QStringLiteral("serverEditorPassword"))->property("echoMode").toInt(), 2 /* Password */);
        tapShown(QStringLiteral("serverEditorEye"));
        QTRY_COMPARE(shown(QStringLiteral("serverEditorPassword"))->property("echoMode").toInt(), 0 /* Normal */);
        typeInto(QStringLiteral("serverEditorHost"), QString());
        QCOMPARE(shownText("serverEditorPreview"), QStringLiteral("Not configured"));
        tapShown(QStringLiteral("serverEditorSave"));
        // The refusal comes as a text in the sheet, and the sheet stays open so that the user can
        // correct the address.
        QTRY_COMPARE(server()->resultText(), QStringLiteral("Please enter an IP address / domain"));
        QVERIFY(sheetOpen("serverEditorSheet"));

        // Read after the refused save, so the comparison below covers Cancel; the host check after
        // it covers the page.
        const QString before = storedText();
        tapShown(QStringLiteral("serverEditorCancel"));
        QTRY_VERIFY(!sheetOpen("serverEditorSheet"));
        QCOMPARE(storedText(), before);
        QCOMPARE(state()->fields().address.host, QStringLiteral("127.0.0.1"));
    }

    // Esc and a tap outside close every sheet and dialog of the screen as Cancel does: an edit
    // made in it is dropped and nothing is stored.
    void sheetsCloseOnEscAndTapOutside_data()
    {
        // Six sheets by two ways of closing give twelve rows. An empty field name marks a sheet
        // without a text to edit, and the test then skips the typing and the second opening.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("escape");
        const struct {
            const char *row, *sheet, *field;
        } sheets[] = {
            { "settingsRow_serverAddress", "serverEditorSheet", "serverEditorHost" },
            { "settingsRow_mqtt", "mqttEditorSheet", "mqttEditorHost" },
            { "settingsRow_language", "languageSheet", "" },
            { "settingsRow_theme", "themeSheet", "" },
            { "settingsRow_notifyMode", "notifyModeSheet", "" },
            { "settingsRow_exit", "logoutConfirm", "" },
        };
        for (const auto &sheet : sheets) {
            for (const bool escape : { true, false }) {
                QTest::addRow("%s, %s", sheet.sheet, escape ? "Esc" : "tap outside")
                    << sheet.row << sheet.sheet << sheet.field << escape;
            }
        }
    }
    void sheetsCloseOnEscAndTapOutside()
    {
        QFETCH(QString, row);
        QFETCH(QString, sheet);
        QFETCH(QString, field);
        QFETCH(bool, escape);
        const QString before = storedText();
        const QByteArray name = sheet.toLatin1();
        // Opened by the same row tap for sheets and dialogs, so the test body needs no special
        // case for either.
        openFromRow(row, sheet);
        QString typed;
        if (!field.isEmpty()) {
            // Remembers what the field showed before the edit, for the comparison when the sheet
            // is opened again.
            typed = shownText(field);
            typeInto(field, QStringLiteral("10.9.9.9"));
        }
        if (escape) {
            QTest::keyClick(m_h->window(), Qt::Key_Escape);
        } else {
            // Above the tallest sheet, and beside a centred dialog.
            QVERIFY(clickAt(m_h->window(), QPoint(m_h->window()->width() / 2, 10)));
        }
        QTRY_VERIFY2(!sheetOpen(name.constData()), qPrintable(sheet));
        QTRY_VERIFY(popupsSettled(m_h->window()));
        // Esc must close the sheet alone. If it also reached the page behind, the shell would no
        // longer be the current screen.
        QCOMPARE(m_h->screen(), QStringLiteral("HomeShell"));
        QCOMPARE(storedText(), before);
        QCOMPARE(stored(), m_home);
        if (!field.isEmpty()) {
            // The edit has to be gone from the sheet too, not only from the stored record. This
            // second sheet stays open and cleanup() closes it.
            openFromRow(row, sheet);
            QCOMPARE(shownText(field), typed);
        }
    }

    // Save goes by the rules Test goes by: what cannot be an address is refused in the sheet and
    // nothing is stored, the working address kept.
    void serverSaveRefusesWhatIsNoAddress_data()
    {
        // An empty port means that the test leaves the port field as the sheet filled it. The bad
        // ports lie on both sides of the valid range: 0 below it and 70000 above 65535.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a blank in the host") << "my nvr.local"
                                             << ""
                                             << "Invalid server address";
        QTest::newRow("markup") << "<b>x<"
                                << ""
                                << "Invalid server address";
        QTest::newRow("10 KB of text") << QString(10 * 1024, QLatin1Char('a')) << ""
                                       << "Invalid server address";
        // The host's port fills the port field.
        QTest::newRow("port 70000 in the host") << "127.0.0.1:70000"
                                                << ""
                                                << "Invalid port";
        QTest::newRow("port field 0") << "10.0.0.5"
                                      << "0"
                                      << "Invalid port";
        QTest::newRow("port field 70000") << "10.0.0.5"
                                          << "70000"
                                          << "Invalid port";
    }
    void serverSaveRefusesWhatIsNoAddress()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, refusal);
        // Taken before the sheet is opened, so everything the user does in it is covered.
        const QString before = storedText();
        openServerSheet();
        // The signal follows a save that was accepted. None may come here, and the spy has to
        // exist before the tap to be able to say so.
        QSignalSpy followUp(server(), &ServerEditorState::followUpFinished);
        // Typing 10240 characters one key at a time would take too long, so long texts are pasted;
        // the short ones go in by key.
        if (host.size() > 100)
            pasteInto(QStringLiteral("serverEditorHost"), host);
        else
            typeInto(QStringLiteral("serverEditorHost"), host);
        if (!port.isEmpty())
            typeInto(QStringLiteral("serverEditorPort"), port);
        tapShown(QStringLiteral("serverEditorSave"));
        QTRY_COMPARE(shownText("serverEditorResult"), refusal);
        QVERIFY(shown(QStringLiteral("serverEditorResult"))->property("error").toBool());
        // The message has to be wholly visible where the user is looking; merely existing further
        // down in the sheet isn't enough.
        QVERIFY(inView(shown(QStringLiteral("serverEditorResult"))));
        QVERIFY(sheetOpen("serverEditorSheet"));
        tapShown(QStringLiteral("serverEditorCancel"));
        QTRY_VERIFY(!sheetOpen("serverEditorSheet"));
        // Lets anything still queued run first, so a late signal would be counted before the spy
        // is checked.
        QVERIFY(runQueuedWork());
        QCOMPARE(followUp.size(), 0);
        QCOMPARE(storedText(), before);
        QCOMPARE(stored(), m_home);
        QCOMPARE(state()->fields().address.host, QStringLiteral("127.0.0.1"));
    }

    // At 1280x800 the result and the actions stay in view, the result stays until the next
    // action, a failure shows in the error colours, and the sheet opens again at its top.
    void serverResultKeepsTheActionsInView()
    {
        // The size under test; the last line returns to the width the other tests use.
        m_h->window()->resize(1280, 800);
        QVERIFY(waitForFrames(m_h->window()));
        // Listening without a port number makes the system pick a free one. Once the server is
        // closed, nobody listens there, so a connection is refused at once and the test needs no
        // long timeout.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 refused = closed.serverPort();
        closed.close();
        openServerSheet();
        QVERIFY(inView(shown(QStringLiteral("serverEditorPreview"))));
        typeInto(QStringLiteral("serverEditorHost"), QStringLiteral("127.0.0.1:%1").arg(refused));
        tapShown(QStringLiteral("serverEditorTest"));
        QTRY_VERIFY_WITH_TIMEOUT(server()->resultText().startsWith(QStringLiteral("❌ Connection failed: ")),
            scaledMs(10000));
        // The result text is there before the buttons are usable again, so both are awaited before
        // the layout is judged.
        QTRY_VERIFY(!server()->busy());
        QVERIFY(waitForFrames(m_h->window()));
        // The footer grows when the result appears. All of these have to fit at the same time, the
        // result included.
        for (const char *name : { "serverEditorResult",
                 "serverEditorTest",
                 "serverEditorImport",
                 "serverEditorCancel",
                 "serverEditorSave" })
            QVERIFY2(inView(shown(QLatin1String(name))), name);
        auto *result = shown(QStringLiteral("serverEditorResult"));
        QCOMPARE(result->property("color").value<QColor>(), themeColor(QStringLiteral("errorContainer")));
        // Four seconds are long enough to notice a message that hides itself after a while, as a
        // snack bar does.
        QVERIFY(staysFalse(
            [this] {
                return !shown(QStringLiteral("serverEditorResult"));
            },
            scaledMs(4000)));
        // Scrolled down to the login, closed, opened again: the address preview is in view.
        reveal(shown(QStringLiteral("serverEditorPassword")));
        QVERIFY(waitForFrames(m_h->window()));
        // Confirms that the preview really was scrolled away; otherwise finding it in view after
        // the second opening would show nothing.
        QVERIFY(!inView(shown(QStringLiteral("serverEditorPreview"))));
        tapShown(QStringLiteral("serverEditorCancel"));
        QTRY_VERIFY(!sheetOpen("serverEditorSheet"));
        openServerSheet();
        QVERIFY(waitForFrames(m_h->window()));
        QVERIFY(inView(shown(QStringLiteral("serverEditorPreview"))));
        // The old result belongs to the previous visit and must not greet the user again.
        QVERIFY(!shown(QStringLiteral("serverEditorResult")));
        tapShown(QStringLiteral("serverEditorCancel"));
        QTRY_VERIFY(!sheetOpen("serverEditorSheet"));
        m_h->window()->resize(1180, 800);
    }

    // What Save stores, and what the screen reads back from it.
    void serverSaveStoresTheAddress_data()
    {
        // The columns fall into three groups: what the user does (domain, ssl, host, port), what
        // is stored (http and https), and what the page then shows (fieldHost and fieldPort).
        QTest::addColumn<bool>("domain");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("https");
        QTest::addColumn<QString>("fieldHost");
        QTest::addColumn<QString>("fieldPort");
        // No port is typed, so both defaults come in: 5000 for the http address and 8971 for the
        // https one. The page shows the port of the https address because SSL is on.
        QTest::newRow("SSL on in IP mode") << false << true << "10.0.0.5"
                                           << ""
                                           << "http://10.0.0.5:5000"
                                           << "https://10.0.0.5:8971"
                                           << "10.0.0.5"
                                           << "8971";
        // "abc" is no number, so the port falls back to 5000 and the save goes through, unlike 0
        // or 70000, which are numbers out of range and are refused.
        QTest::newRow("abc as port: the scheme's default") << false << false << "10.0.0.5"
                                                           << "abc"
                                                           << "http://10.0.0.5:5000"
                                                           << ""
                                                           << "10.0.0.5"
                                                           << "5000";
        // The port typed with the domain goes to the https address; the http one gets none.
        QTest::newRow("a domain with :8443") << true << true << "nvr.example.com:8443"
                                             << ""
                                             << "http://nvr.example.com"
                                             << "https://nvr.example.com:8443"
                                             << "nvr.example.com"
                                             << "8443";
    }
    void serverSaveStoresTheAddress()
    {
        QFETCH(bool, domain);
        QFETCH(bool, ssl);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, http);
        QFETCH(QString, https);
        QFETCH(QString, fieldHost);
        QFETCH(QString, fieldPort);
        openServerSheet();
        // Mode first, then host, then SSL, then port: each of the first three can rewrite the port
        // field, so a typed port has to come last to survive.
        if (domain)
            tapShown(QStringLiteral("serverEditorModeDomain"));
        typeInto(QStringLiteral("serverEditorHost"), host);
        if (ssl)
            tapShown(QStringLiteral("serverEditorSsl"));
        if (!port.isEmpty())
            typeInto(QStringLiteral("serverEditorPort"), port);
        // The password as typed, edge blanks included.
        typeInto(QStringLiteral("serverEditorPassword"), QStringLiteral(" secret "));
        // Made before the tap because the sheet closes first and the follow-up ends later, at a
        // time the test can't know.
        QSignalSpy followUp(server(), &ServerEditorState::followUpFinished);
        tapShown(QStringLiteral("serverEditorSave"));
        QTRY_VERIFY(!sheetOpen("serverEditorSheet"));
        // The save is followed by more work, and the record is compared only after that has ended,
        // so nothing changes it between two checks.
        QTRY_COMPARE_WITH_TIMEOUT(followUp.size(), 1, scaledMs(15000));
        const FrigateServerConfig saved = stored();
        QCOMPARE(saved.httpBase, http);
        QCOMPARE(saved.httpsBase, https);
        // A login with SSL on never goes over plain http.
        QCOMPARE(saved.preferHttps, ssl);
        // The sheet was only used to change the address and the login, so the media port has to
        // come through unchanged.
        QCOMPARE(saved.mediaPort, std::optional<int>(8554));
        QCOMPARE(saved.password, std::optional<QString>(QStringLiteral(" secret ")));
        // The password lives in the credential store only.
        QCOMPARE(m_h->world.store->entries().value(SettingsRepository::kPasswordEntry), QStringLiteral(" secret "));
        // Searched without the blanks around it, so a trimmed copy of the password would be found
        // as well.
        QVERIFY(!storedText().contains(QStringLiteral("secret")));
        // The page reads the address back from the stored record, so this also tests the way from
        // the stored form to the two fields.
        QTRY_COMPARE(state()->fields().address.host, fieldHost);
        QCOMPARE(state()->fields().address.port, fieldPort);
        // With SSL on the page shows the https address, else the http one.
        QCOMPARE(state()->displayAddress(), ssl ? https : http);
        restoreHome();
    }

    // Save contacts no server: with a store that refuses, the new server hears nothing and the
    // screen keeps its fields.
    void saveContactsNoServer()
    {
        // Earlier requests are dropped, so the count at the end is exactly what this test caused.
        m_other.clearRequests();
        // The text given here comes back in the message to the user. cleanup() takes the failure
        // away again.
        m_h->world.store->setFailure(QStringLiteral("keyring locked"));
        openServerSheet();
        typeInto(QStringLiteral("serverEditorHost"), QStringLiteral("127.0.0.1:%1").arg(m_other.port()));
        QSignalSpy followUp(server(), &ServerEditorState::followUpFinished);
        tapShown(QStringLiteral("serverEditorSave"));
        QTRY_VERIFY(!sheetOpen("serverEditorSheet"));
        // The signal comes after a failed save too, so the test can wait for the end of the
        // attempt and then judge it.
        QTRY_COMPARE(followUp.size(), 1);
        QTRY_COMPARE(shownText("snackText"), QStringLiteral("Save failed: keyring locked"));
        QCOMPARE(stored(), m_home);
        // The page still shows the first server's port: a save that failed must not change the
        // fields.
        QCOMPARE(state()->fields().address.port, QString::number(m_h->server.port()));
        QVERIFY(waitForFrames(m_h->window()));
        QCOMPARE(m_other.requests().size(), 0);
    }

    // Test and Import log in with a session of their own: the shared jar keeps its token and the
    // other server sees a login that carried no cookie. After the import the camera page reloads
    // from the new server, and after a Save back from the first one.
    void testAndImportKeepTheSharedSession()
    {
        auto jar = AppServices::installed()->frigateCookieJarProvider()->value().value_or(nullptr);
        QVERIFY(jar);
        const QUrl home = m_h->server.baseUrl();
        // The first login may still be running, so the test waits for the token before it copies
        // it.
        QTRY_VERIFY(!jar->valueFor(home, QStringLiteral("frigate_token")).isEmpty());
        const QString sharedToken = jar->valueFor(home, QStringLiteral("frigate_token"));
        m_other.clearRequests();

        openServerSheet();
        typeInto(QStringLiteral("serverEditorHost"), QStringLiteral("127.0.0.1:%1").arg(m_other.port()));
        // The wrong password first.
        tapShown(QStringLiteral("serverEditorTest"));
        // The sheet still has the first server's password, which the second one refuses with 401.
        QTRY_COMPARE_WITH_TIMEOUT(server()->resultText(),
            QStringLiteral("❌ Connection failed: Login failed: 401"),
            scaledMs(10000));
        QVERIFY(!server()->testing());
        typeInto(QStringLiteral("serverEditorPassword"), QStringLiteral("other-pass"));
        tapShown(QStringLiteral("serverEditorTest"));
        QTRY_COMPARE_WITH_TIMEOUT(server()->resultText(), QStringLiteral("✅ Connection successful"), scaledMs(10000));
        const auto logins = m_other.requestsTo(QStringLiteral("/api/login"), "POST");
        // One refused and one accepted login. Neither may carry a cookie, since the shared jar's
        // session has no business with another server.
        QCOMPARE(logins.size(), 2);
        for (const auto &login : logins)
            QVERIFY(login.header("Cookie").isEmpty());
        const auto stats = m_other.requestsTo(QStringLiteral("/api/stats"), "GET");
        // Only one, because the first test ended at its login and got no further.
        QCOMPARE(stats.size(), 1);
        // The token in the request is one that the second server issued itself, so the test logged
        // in for real.
        QVERIFY(m_other.hasSession(stats.first().cookie(QStringLiteral("frigate_token")).toUtf8()));
        // The same value as before both tests: neither of them replaced or cleared the shared
        // session.
        QCOMPARE(jar->valueFor(home, QStringLiteral("frigate_token")), sharedToken);
        shoot(QStringLiteral("server-editor-result"));

        QSignalSpy followUp(server(), &ServerEditorState::followUpFinished);
        tapShown(QStringLiteral("serverEditorImport"));
        QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen("serverEditorSheet"), scaledMs(10000));
        QTRY_COMPARE_WITH_TIMEOUT(followUp.size(), 1, scaledMs(15000));
        // The import also moves the account over: address and password are now those of the second
        // server.
        QCOMPARE(stored().httpBase, QStringLiteral("http://127.0.0.1:%1").arg(m_other.port()));
        QCOMPARE(stored().password, std::optional<QString>(QStringLiteral("other-pass")));

        shell()->select(0);
        // The camera page has to load from the new server first, so the names are asked for again
        // until they fit or 15 s have passed.
        QTRY_COMPARE_WITH_TIMEOUT(cameraNamesShown(), QStringList { QStringLiteral("yard") }, scaledMs(15000));

        // A Save back to the first server: the camera page follows again.
        shell()->select(4);
        QTRY_VERIFY(shown(QStringLiteral("settingsRow_serverAddress")));
        openServerSheet();
        // The settings page was built anew when its section came back: so was its sheet's editor.
        QSignalSpy followUpAgain(server(), &ServerEditorState::followUpFinished);
        typeInto(QStringLiteral("serverEditorHost"), QStringLiteral("127.0.0.1:%1").arg(m_h->server.port()));
        // The import has replaced the stored password, so the first server's has to be typed along
        // with its address.
        typeInto(QStringLiteral("serverEditorPassword"), QStringLiteral("secret"));
        tapShown(QStringLiteral("serverEditorSave"));
        QTRY_COMPARE_WITH_TIMEOUT(followUpAgain.size(), 1, scaledMs(15000));
        shell()->select(0);
        QTRY_COMPARE_WITH_TIMEOUT(cameraNamesShown(), QStringList { QStringLiteral("front") }, scaledMs(15000));
        shell()->select(4);
        QTRY_VERIFY(shown(QStringLiteral("settingsRow_mqtt")));
        // The banner reloaded from the server in use (its error is empty while it loads, too).
        QTRY_VERIFY_WITH_TIMEOUT(!state()->serverVersion().isEmpty(), scaledMs(15000));
        // Read once a version is there, which shows that the load has ended.
        QCOMPARE(state()->bannerError(), QString());
    }

    // The MQTT test through PtzMqttClient against real brokers.
    void mqttTestAgainstRealBrokers()
    {
        // One broker asks for a user and password, the other takes anybody. The constructor starts
        // neither of them, so the test can still be skipped when the program is missing.
        MosquittoBroker secured;
        MosquittoBroker open(true);
        if (MosquittoBroker::binary().isEmpty())
            QSKIP("mosquitto is not installed");
        QVERIFY(secured.start());
        QVERIFY(open.start());
        // The client id prefix is searched for in the broker's log, which is bytes and not
        // QString.
        const QByteArray idPrefix = MqttEditorState::kClientIdPrefix.toUtf8();

        openMqttSheet();
        // The stored record names no values here, so the sheet starts with the usual MQTT port and
        // the default prefix.
        QCOMPARE(shownText("mqttEditorPort"), QStringLiteral("1883"));
        QCOMPARE(shownText("mqttEditorPrefix"), QStringLiteral("frigate"));
        typeInto(QStringLiteral("mqttEditorHost"), QStringLiteral("127.0.0.1"));
        typeInto(QStringLiteral("mqttEditorPort"), QString::number(secured.port()));
        typeInto(QStringLiteral("mqttEditorUser"), QLatin1String(MosquittoBroker::kUser));
        typeInto(QStringLiteral("mqttEditorPassword"), QStringLiteral("wrong"));
        tapShown(QStringLiteral("mqttEditorTest"));
        QTRY_VERIFY_WITH_TIMEOUT(mqtt()->resultText().startsWith(QStringLiteral("MQTT connection failed: Exception: ")),
            scaledMs(10000));
        // The result and the end of the test come together; the fields can be used again.
        QVERIFY(!mqtt()->testing());

        typeInto(QStringLiteral("mqttEditorPassword"), QLatin1String(MosquittoBroker::kPassword));
        tapShown(QStringLiteral("mqttEditorTest"));
        QTRY_COMPARE_WITH_TIMEOUT(mqtt()->resultText(), QStringLiteral("MQTT connection successful"), scaledMs(10000));
        // Each test has its own client id, and its connection ends with the test.
        QTRY_COMPARE(secured.connections(idPrefix).size(), 1);
        // The broker logs a connection as "... as <id> (...", so the id is what follows " as ",
        // four characters long, up to the next blank.
        const QByteArray line = secured.connections(idPrefix).first();
        const QByteArray id = line.mid(line.indexOf(" as ") + 4).split(' ').first();
        // The id from the log leads to the matching disconnect line, which shows that this very
        // connection was closed.
        QTRY_VERIFY(secured.log().contains("Client " + id + " disconnected"));

        // A user name without a password connects anonymously.
        typeInto(QStringLiteral("mqttEditorPort"), QString::number(open.port()));
        typeInto(QStringLiteral("mqttEditorPassword"), QString());
        tapShown(QStringLiteral("mqttEditorTest"));
        QTRY_COMPARE_WITH_TIMEOUT(mqtt()->resultText(), QStringLiteral("MQTT connection successful"), scaledMs(10000));
        QTRY_COMPARE(open.connections(idPrefix).size(), 1);
        // Mosquitto adds the user as u'name' to the line of a client that gave one. Its absence
        // shows that no name was sent.
        QVERIFY2(!open.connections(idPrefix).first().contains(" u'"), open.connections(idPrefix).first().constData());
        const QByteArray otherLine = open.connections(idPrefix).first();
        // The id is read in the same way from the second broker's log and has to differ from the
        // first, as each test makes its own.
        QVERIFY(otherLine.mid(otherLine.indexOf(" as ") + 4).split(' ').first() != id);

        // A closed port fails.
        open.stop();
        // The last result was a success, so this is false until the new test has ended in a
        // failure.
        const auto failed = [this] {
            return mqtt()->resultText().startsWith(QStringLiteral("MQTT connection failed: "));
        };
        // On a busy machine a tap is now and then taken as the start of a drag; a person taps again.
        for (int attempt = 0; attempt < 3 && !failed(); ++attempt) {
            tapShown(QStringLiteral("mqttEditorTest"));
            // Returns as soon as the failure shows; otherwise it waits 10 s and the loop taps
            // again, at most three times in all.
            QTest::qWaitFor(failed, scaledMs(10000));
        }
        QVERIFY2(failed(), qPrintable(mqtt()->resultText()));
        shoot(QStringLiteral("mqtt-editor-result"));
    }

    // A broker that takes the connection and never answers: after 8 s the test says so and drops
    // the connection.
    void mqttTestTimesOutAndHangsUp()
    {
        // Accepts connections at TCP level and says nothing, so the client gets as far as waiting
        // for the broker's answer.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QPointer<QTcpSocket> accepted;
        // Connected before the tap, so the connection can't slip by. The pointer turns null if the
        // socket is deleted.
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            accepted = silent.nextPendingConnection();
        });
        openMqttSheet();
        typeInto(QStringLiteral("mqttEditorHost"), QStringLiteral("127.0.0.1"));
        typeInto(QStringLiteral("mqttEditorPort"), QString::number(silent.serverPort()));
        tapShown(QStringLiteral("mqttEditorTest"));
        QTRY_VERIFY(accepted);
        // While a test runs, Save is locked, so the values can't be stored halfway through.
        QVERIFY(!shown(QStringLiteral("mqttEditorSave"))->isEnabled());
        // The test gives up after 8 s; 15 s leave room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(mqtt()->resultText(),
            QStringLiteral("MQTT connection failed: timeout"),
            scaledMs(15000));
        // The test hung up: the broker's end of the connection closes.
        QTRY_VERIFY_WITH_TIMEOUT(!accepted || accepted->state() == QAbstractSocket::UnconnectedState, scaledMs(10000));
    }

    // Save refuses ports outside 1..65535, gives up on a store slower than 5 s, and otherwise
    // changes only the MQTT values of the record.
    void mqttSave()
    {
        openMqttSheet();
        const QString before = storedText();
        // Just below the valid range and well above its end at 65535. The sheet stays open in
        // between, so the second value is typed over the first.
        for (const QString &bad : { QStringLiteral("0"), QStringLiteral("70000") }) {
            typeInto(QStringLiteral("mqttEditorPort"), bad);
            tapShown(QStringLiteral("mqttEditorSave"));
            // Said in the sheet, where the user looks, not behind it.
            QTRY_COMPARE(shownText("mqttEditorResult"), QStringLiteral("Invalid MQTT port"));
            QVERIFY(inView(shown(QStringLiteral("mqttEditorResult"))));
            QVERIFY(shown(QStringLiteral("mqttEditorResult"))->property("error").toBool());
            // The search starts at the screen's snack bar, so the text in the sheet itself doesn't
            // count as a match.
            QVERIFY(!textShown(QStringLiteral("Invalid MQTT port"), find(QStringLiteral("editorSnackBar"))));
            QVERIFY(sheetOpen("mqttEditorSheet"));
            QCOMPARE(storedText(), before);
        }
        typeInto(QStringLiteral("mqttEditorHost"), QStringLiteral("broker.lan"));
        typeInto(QStringLiteral("mqttEditorPort"), QStringLiteral("1884"));
        typeInto(QStringLiteral("mqttEditorUser"), QStringLiteral("cam"));
        typeInto(QStringLiteral("mqttEditorPassword"), QStringLiteral(" m pass "));
        typeInto(QStringLiteral("mqttEditorPrefix"), QStringLiteral("nvr"));

        // 5600 ms is a little longer than the 5 s that Save waits, so the store finishes shortly
        // after the sheet has given up.
        m_h->world.store->setDelay(std::chrono::milliseconds(5600));
        tapShown(QStringLiteral("mqttEditorSave"));
        QTRY_VERIFY(mqtt()->saving());
        QTRY_COMPARE_WITH_TIMEOUT(mqtt()->resultText(), QStringLiteral("Save failed: timeout"), scaledMs(10000));
        // The sheet stays open with its values after the timeout, and the second save below uses
        // them without typing anything again.
        QVERIFY(sheetOpen("mqttEditorSheet"));
        QVERIFY(!mqtt()->saving());
        // The late store still completes; wait for it before the next save.
        QTRY_VERIFY_WITH_TIMEOUT(stored().mqttPort == 1884, scaledMs(15000));
        // The second save has to succeed, so the store is fast again before it.
        m_h->world.store->setDelay(std::chrono::milliseconds(0));

        // The server part stays as stored: bases, ports and the media port.
        FrigateServerConfig record = stored();
        // The late store has already written the new values. Host and port are put back to their
        // defaults first, so that finding them afterwards shows that the second save wrote them.
        record.mqttHost.reset();
        record.mqttPort = 1883;
        QVERIFY(QCoro::waitFor(notifier()->save(record)).ok());
        // Made after that direct save, so that it counts only what the sheet's own save causes.
        QSignalSpy restarted(mqtt(), &MqttEditorState::runtimeRestarted);
        tapShown(QStringLiteral("mqttEditorSave"));
        QTRY_VERIFY(!sheetOpen("mqttEditorSheet"));
        const FrigateServerConfig saved = stored();
        // The first group of checks is about what the sheet doesn't edit, the second about what it
        // does.
        QCOMPARE(saved.httpBase, m_home.httpBase);
        QCOMPARE(saved.httpsBase, m_home.httpsBase);
        QCOMPARE(saved.mediaPort, std::optional<int>(8554));
        QCOMPARE(saved.username, m_home.username);
        QCOMPARE(saved.mqttHost, std::optional<QString>(QStringLiteral("broker.lan")));
        QCOMPARE(saved.mqttPort, 1884);
        QCOMPARE(saved.mqttUsername, std::optional<QString>(QStringLiteral("cam")));
        QCOMPARE(saved.mqttPassword, std::optional<QString>(QStringLiteral(" m pass ")));
        QCOMPARE(saved.mqttTopicPrefix, QStringLiteral("nvr"));
        // With the blanks at both ends: the password is stored as typed, and in the credential
        // store, while the line below shows that the settings text doesn't have it.
        QCOMPARE(m_h->world.store->entries().value(SettingsRepository::kMqttPasswordEntry), QStringLiteral(" m pass "));
        QVERIFY(!storedText().contains(QStringLiteral("m pass")));
        QTRY_COMPARE(state()->mqttHost(), QStringLiteral("broker.lan"));
        QCOMPARE(state()->mqttPort(), 1884);
        // The restart follows the save by itself, after the sheet has closed, and has to happen
        // exactly once.
        QTRY_COMPARE(restarted.size(), 1);
        restoreHome();
    }

    // Two languages by two widths. The height stays at 800.
    void screenshots_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("width");
        QTest::newRow("en wide") << "en" << 1180;
        QTest::newRow("en narrow") << "en" << 420;
        QTest::newRow("zh_Hant wide") << "zh_Hant" << 1180;
        QTest::newRow("zh_Hant narrow") << "zh_Hant" << 420;
    }
    void screenshots()
    {
        QFETCH(QString, lang);
        QFETCH(int, width);
        // The language changes while the shell is running, so the sheets opened below also show
        // that open pages follow it.
        AppServices::installed()->localeController()->setLocale(lang);
        m_h->window()->resize(width, 800);
        QVERIFY(waitForFrames(m_h->window()));
        // 700 is just a dividing line between the two widths used, 1180 and 420.
        const QString tag = lang + (width > 700 ? "-wide" : "-narrow");

        openServerSheet();
        // SSL brings up the certificate tile, so the picture shows the sheet at its fullest.
        tapShown(QStringLiteral("serverEditorSsl"));
        QTRY_VERIFY(shown(QStringLiteral("serverEditorBadCertTile")));
        shoot(QStringLiteral("server-editor-") + tag);
        if (lang == QStringLiteral("zh_Hant"))
            QVERIFY(textShown(QStringLiteral("服務器設置")));
        // Cancelled, and so the SSL change isn't stored; the comparison with m_home at the end
        // depends on it.
        tapShown(QStringLiteral("serverEditorCancel"));
        QTRY_VERIFY(!sheetOpen("serverEditorSheet"));

        openMqttSheet();
        if (lang == QStringLiteral("zh_Hant"))
            QVERIFY(textShown(QStringLiteral("主機（留空=跟隨服務器）")));
        shoot(QStringLiteral("mqtt-editor-") + tag);
        tapShown(QStringLiteral("mqttEditorClose"));
        QTRY_VERIFY(!sheetOpen("mqttEditorSheet"));
        QCOMPARE(stored(), m_home);
        // The other tests expect English and the wide window, so both are put back after every
        // row.
        AppServices::installed()->localeController()->setLocale(QStringLiteral("en"));
        m_h->window()->resize(1180, 800);
    }
};

// As in any test whose class is defined in the .cpp itself, the .moc has to be included after it,
// or the class has no meta-object code to link.
QTEST_MAIN(TestSettingsEditors)
#include "tst_settingseditors.moc"
