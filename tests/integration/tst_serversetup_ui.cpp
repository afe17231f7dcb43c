#include "landiscoversheetstate.h"
#include "localecontroller.h"
#include "quickwaits.h"
#include "testworld.h"

#include <QApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QThread>
#include <QtTest>

#include <unistd.h>

namespace
{

/// A server on a thread of its own: a scan's short limits are the product's, and its answers must
/// not wait for this thread's frames on a busy machine.
class ThreadedFrigate
{
public:
    ThreadedFrigate()
    {
        m_server->moveToThread(&m_thread);
        m_thread.start();
    }
    ~ThreadedFrigate()
    {
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                delete m_server;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool listen(const QHostAddress &address, quint16 port)
    {
        bool ok = false;
        QMetaObject::invokeMethod(
            m_server,
            [&] {
                ok = m_server->listen(address, port);
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }

private:
    QThread m_thread;
    FakeFrigateServer *m_server = new FakeFrigateServer;
};

} // namespace

/// The real setup page in the real root view under X: a person's typing and clicks take it from
/// the splash's fallback to the home shell. Screenshots go to the build tree.
class TestServerSetupUi : public QObject
{
    Q_OBJECT

private:
    // Only the walk-through below uses it; the other function builds its own servers.
    TestWorld m_world;
    FakeFrigateServer &m_server = m_world.server;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QString m_shots = QStringLiteral(TEST_BUILD_DIR "/screenshots");

    // By the item tree, so delegates and the drawer's content in the overlay are found too.
    static QQuickItem *findItem(QQuickItem *from, const QString &name)
    {
        if (from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = findItem(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *item(const char *name) const
    {
        auto *byParent = m_window->findChild<QQuickItem *>(QLatin1String(name));
        return byParent ? byParent : findItem(m_window->contentItem(), QLatin1String(name));
    }
    QObject *currentPage() const { return item("rootStack")->property("currentItem").value<QObject *>(); }
    void resize(int width, int height)
    {
        m_window->resize(width, height);
        QTRY_COMPARE(m_window->width(), width);
        QVERIFY(waitForFrames(m_window)); // layout and the window system settle before a grab
    }
    void shoot(const QString &name)
    {
        QDir().mkpath(m_shots);
        QVERIFY(m_window->grabWindow().save(m_shots + QLatin1Char('/') + name));
    }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY(target->isVisible());
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QVERIFY(QRectF(0, 0, m_window->width(), m_window->height()).contains(centre));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }
    void type(const char *field, const QString &text)
    {
        QQuickItem *target = item(field);
        click(target);
        QTRY_VERIFY(target->hasActiveFocus());
        QMetaObject::invokeMethod(target, "selectAll");
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
        QCOMPARE(target->property("text").toString(), text);
    }

    // The radar button opens the sheet inside the page's drawer, and choosing a row fills the form.
    void discoverFromThePage()
    {
        const QString prefix = QStringLiteral("127.79.%1.").arg(20 + static_cast<quint32>(getpid()) % 200);
        ThreadedFrigate frigate;
        QVERIFY(frigate.listen(QHostAddress(prefix + QStringLiteral("42")), 5000));
        m_services->setAddressSource([prefix] {
            return std::optional<QString>(prefix + QStringLiteral("1"));
        });
        QVERIFY(!m_window->findChild<LanDiscoverSheetState *>());
        click(item("discoverButton"));
        QTRY_VERIFY(m_window->findChild<LanDiscoverSheetState *>());
        auto *sheet = m_window->findChild<LanDiscoverSheetState *>();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->foundHosts().size() == 1 && !sheet->loading(), scaledMs(8000));
        m_services->setAddressSource({});
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = item("foundHostRow")) && row->isVisible() && row->height() > 0);
        QTRY_VERIFY(popupsSettled(m_window)); // the drawer's opening animation, for the screenshot
        QVERIFY(waitForFrames(m_window));
        shoot(QStringLiteral("setup-discovery-sheet.png"));
        click(row);
        QTRY_COMPARE(item("hostField")->property("text").toString(), prefix + QStringLiteral("42"));
        QCOMPARE(item("portField")->property("text").toString(), QStringLiteral("5000"));
        QTRY_VERIFY(!m_window->findChild<LanDiscoverSheetState *>()); // closed with its scan
    }

    // A language switch re-renders the page from the catalogue, Traditional Chinese included.
    void textsFollowTheLanguage()
    {
        auto *controller = m_window->property("localeController").value<LocaleController *>();
        QVERIFY(controller);
        controller->setLocale(QStringLiteral("zh-Hant")); // published even where the preferences cannot be written
        QTRY_COMPARE(item("loginButton")->property("text").toString(), QString::fromUtf8("登錄"));
        QCOMPARE(item("testButton")->property("text").toString(), QString::fromUtf8("測試連接"));
        QCOMPARE(item("importButton")->property("text").toString(), QString::fromUtf8("導入"));
        QCOMPARE(item("hostField")->property("placeholderText").toString(), QString::fromUtf8("例如：192.168.1.20"));
        shoot(QStringLiteral("setup-zh-hant.png"));
        controller->setLocale(QStringLiteral("en"));
        QTRY_COMPARE(item("loginButton")->property("text").toString(), QStringLiteral("Login"));
    }

    // A message quoting a server is shown as it is: markup neither renders nor fetches anything.
    void snackBarShowsMarkupLiterally()
    {
        FakeFrigateServer bait;
        QVERIFY(bait.listen());
        const QString markup =
            QStringLiteral("<b>bold</b><img src=\"%1/api/bait.png\">").arg(bait.baseUrl().toString());
        QVERIFY(QMetaObject::invokeMethod(item("snackBar"), "show", Q_ARG(QString, markup)));
        QQuickItem *text = item("snackText");
        QCOMPARE(text->property("text").toString(), markup);
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        QTRY_VERIFY(text->isVisible());
        // Plain text lays out the whole string on its lines; nothing was asked of the bait.
        QVERIFY(text->property("lineCount").toInt() >= 1);
        QCoreApplication::processEvents();
        QCOMPARE(bait.requests().size(), 0);
    }

    // A web page quoting markup where the server's JSON belongs: its excerpt reaches the page's
    // message as it is, with nothing rendered and nothing fetched.
    void serverErrorShowsMarkupLiterally()
    {
        FakeFrigateServer bait;
        QVERIFY(bait.listen());
        const QString markup = QStringLiteral("<b>down</b><img src='%1/api/bait.png'>").arg(bait.baseUrl().toString());
        FakeFrigateServer broken;
        broken.script("GET",
            QStringLiteral("/api/config"),
            FakeResponse::html("<html>" + markup.toUtf8() + "</html>", 200));
        QVERIFY(broken.listen());
        type("hostField", QStringLiteral("127.0.0.1"));
        type("portField", QString::number(broken.port()));
        click(item("importButton"));
        QQuickItem *text = item("snackText");
        // The failure is told in a short text of our own: no byte of the answer reaches the screen.
        QTRY_VERIFY2(text->property("text").toString().contains(QStringLiteral("unreadable answer from the server")),
            qPrintable(text->property("text").toString()));
        QVERIFY(!text->property("text").toString().contains(QStringLiteral("<b>")));
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        QTRY_VERIFY(text->isVisible());
        QCOMPARE(broken.count(QStringLiteral("/api/config"), "GET"), 1);
        QCoreApplication::processEvents();
        QCOMPARE(bait.requests().size(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.setAuthEnabled(true);
        m_server.setCredentials(QStringLiteral("admin"), QStringLiteral("secret"));
        m_server.setCameras({ QStringLiteral("front_door"), QStringLiteral("garage") });
        QVERIFY(m_server.listen());
    }

    void typeAddressAndCredentialsThenLogIn()
    {
        m_services = std::make_unique<AppServices>(m_world.repositoryFactory());
        AppServices::install(m_services.get());
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/App/Main.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window, scaledMs(5000)));

        // No saved server: the splash falls back to the setup page.
        QTRY_VERIFY_WITH_TIMEOUT(item("hostField"), scaledMs(5000));
        QTRY_VERIFY(!item("rootStack")->property("busy").toBool()); // input is blocked during the transition
        resize(390, 860);
        shoot(QStringLiteral("setup-narrow.png"));
        click(item("sslSwitch"));
        QTRY_COMPARE(item("portField")->property("text").toString(), QStringLiteral("8971"));
        QVERIFY(waitForFrames(m_window));
        shoot(QStringLiteral("setup-narrow-ssl.png"));
        click(item("sslSwitch"));
        QTRY_COMPARE(item("portField")->property("text").toString(), QStringLiteral("5000"));

        discoverFromThePage();
        textsFollowTheLanguage();
        snackBarShowsMarkupLiterally();
        serverErrorShowsMarkupLiterally();

        resize(1180, 980);
        type("hostField", QStringLiteral("127.0.0.1"));
        type("portField", QString::number(m_server.port()));
        click(item("authSwitch"));
        QTRY_VERIFY(item("usernameField")->isVisible());
        type("usernameField", QStringLiteral("admin"));
        type("passwordField", QStringLiteral("secret"));
        shoot(QStringLiteral("setup-wide-filled.png"));

        QVERIFY(!QTest::currentTestFailed());
        click(item("loginButton"));
        QTRY_VERIFY_WITH_TIMEOUT(QString::fromLatin1(currentPage()->metaObject()->className()).startsWith("HomeShell"),
            scaledMs(8000));
        QCOMPARE(item("rootStack")->property("depth").toInt(), 1); // nothing to go back to
        QCOMPARE(m_server.count(QStringLiteral("/api/login"), "POST"), 1);
        QTRY_VERIFY(!item("rootStack")->property("busy").toBool());
        QVERIFY(waitForFrames(m_window));
        shoot(QStringLiteral("shell-after-login.png"));
    }

    void discoverySheetListsWhatItFinds()
    {
        // A loopback /24 of this test's own; the sheet's address source is set before its scan starts.
        const QString prefix = QStringLiteral("127.78.%1.").arg(20 + static_cast<quint32>(getpid()) % 200);
        ThreadedFrigate frigate;
        QVERIFY(frigate.listen(QHostAddress(prefix + QStringLiteral("42")), 5000));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport App\n"
                          "ApplicationWindow { width: 390; height: 420; visible: true\n"
                          "  LanDiscoverSheet { x: 16; y: 16; width: parent.width - 32 } }",
            QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *sheet = root->findChild<LanDiscoverSheetState *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->services(), m_services.get());
        m_services->setAddressSource([prefix] {
            return std::optional<QString>(prefix + QStringLiteral("1"));
        });
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window, scaledMs(5000)));
        QTRY_VERIFY_WITH_TIMEOUT(sheet->foundHosts().size() == 1 && !sheet->loading(), scaledMs(8000));
        m_services->setAddressSource({});
        QVERIFY(waitForFrames(window));
        QDir().mkpath(m_shots);
        QVERIFY(window->grabWindow().save(m_shots + QStringLiteral("/discovery-sheet.png")));
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        m_services.reset();
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    TestServerSetupUi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_serversetup_ui.moc"
