#include "fakefrigateserver.h"
#include "landiscoversheetstate.h"
#include "testworld.h"
#include "waits.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <unistd.h>

namespace
{

/// A /24 of loopback addresses of this test's own, so Frigate's fixed ports are free there.
QString privatePrefix()
{
    return QStringLiteral("127.77.%1.").arg(20 + static_cast<quint32>(getpid()) % 200);
}

QStringList rows(const LanDiscoverSheetState &sheet)
{
    QStringList out;
    for (const FoundHost &h : sheet.foundHosts())
        out << QStringLiteral("%1:%2:%3%4")
                   .arg(h.host)
                   .arg(h.port)
                   .arg(h.ssl ? "https" : "http", h.needsLogin ? ":login" : "");
    return out;
}

} // namespace

class TestDiscovery : public QObject
{
    Q_OBJECT

private:
    // One simulated LAN for every scan: its servers only answer, and each function makes its own sheet.
    QString m_prefix = privatePrefix();
    FakeFrigateServer m_httpFrigate;
    FakeFrigateServer m_httpsPortFrigate;
    FakeFrigateServer m_otherWebServer; // answers, but not like Frigate
    QTcpServer m_silentListener; // accepts and never says a word
    FakeFrigateServer m_proxiedFrigate; // 401 with "Location: /login", as Frigate's proxy answers
    FakeFrigateServer m_loginFrigate; // a bare 401, but its login endpoint answers like Frigate's
    FakeFrigateServer m_plain401; // a web server that wants a password and is not Frigate
    QList<QTcpSocket *> m_held;
    TestWorld m_world; // the services the sheets learn the computer's address from

    std::unique_ptr<LanDiscoverSheetState> sheetOn(const std::optional<QString> &address)
    {
        m_world.services().setAddressSource([address] {
            return address;
        });
        auto sheet = std::make_unique<LanDiscoverSheetState>();
        sheet->setServices(&m_world.services());
        return sheet;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_httpFrigate.listen(QHostAddress(m_prefix + "30"), 5000));
        QVERIFY(m_httpsPortFrigate.listen(QHostAddress(m_prefix + "7"), 8971));
        m_otherWebServer.script("GET", QStringLiteral("/api/version"), FakeResponse::html("<html>router</html>"));
        QVERIFY(m_otherWebServer.listen(QHostAddress(m_prefix + "12"), 8971));
        QVERIFY(m_silentListener.listen(QHostAddress(m_prefix + "12"), 5000));
        const auto proxyPage = FakeResponse::html("<html>401</html>", 401);
        m_proxiedFrigate.script("GET",
            QStringLiteral("/api/version"),
            FakeResponse(proxyPage).withHeader("Location", "/login"));
        QVERIFY(m_proxiedFrigate.listen(QHostAddress(m_prefix + "40"), 8971));
        m_loginFrigate.script("GET", QStringLiteral("/api/version"), proxyPage);
        m_loginFrigate.script("POST",
            QStringLiteral("/api/login"),
            FakeResponse::json(QJsonObject { { "message", "Login failed" } }, 401));
        QVERIFY(m_loginFrigate.listen(QHostAddress(m_prefix + "41"), 5000));
        m_plain401.script("GET", QStringLiteral("/api/version"), proxyPage);
        m_plain401.script("POST", QStringLiteral("/api/login"), proxyPage);
        QVERIFY(m_plain401.listen(QHostAddress(m_prefix + "42"), 5000));
        connect(&m_silentListener, &QTcpServer::newConnection, this, [this] {
            while (auto *socket = m_silentListener.nextPendingConnection())
                m_held << socket;
        });
    }

    void findsFrigateServersSortedWithinSeconds()
    {
        auto sheet = sheetOn(m_prefix + "200");
        sheet->start();
        QVERIFY(sheet->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->loading(), scaledMs(8000));
        QVERIFY(sheet->errorText().isEmpty());
        // Plain character order: ".30" before ".7". The silent listener and the web servers are
        // absent; servers behind a login are listed and marked.
        QCOMPARE(rows(*sheet),
            QStringList({ m_prefix + "30:5000:http",
                m_prefix + "40:8971:https:login",
                m_prefix + "41:5000:http:login",
                m_prefix + "7:8971:https" }));
        // The list the sheet shows holds the same rows, with typed roles.
        const FoundHostsModel *model = sheet->found();
        QCOMPARE(model->rowCount(), 4);
        const QModelIndex last = model->index(3);
        QCOMPARE(model->data(last, FoundHostsModel::HostRole).toString(), m_prefix + "7");
        QCOMPARE(model->data(last, FoundHostsModel::PortRole).typeId(), QMetaType::Int);
        QCOMPARE(model->data(last, FoundHostsModel::SslRole).toBool(), true);
        QCOMPARE(model->data(model->index(1), FoundHostsModel::NeedsLoginRole).toBool(), true);
        QCOMPARE(m_httpFrigate.count(QStringLiteral("/api/version"), "GET"), 1);
        QVERIFY(m_otherWebServer.count(QStringLiteral("/api/version")) >= 1);
        QVERIFY(!m_held.isEmpty()); // the silent listener was reached, and still not listed
        // The proxy's answer is enough; a bare 401 is asked once at the login endpoint.
        QCOMPARE(m_proxiedFrigate.count(QStringLiteral("/api/login")), 0);
        QCOMPARE(m_loginFrigate.count(QStringLiteral("/api/login"), "POST"), 1);
        QCOMPARE(m_plain401.count(QStringLiteral("/api/login"), "POST"), 1);
        // No credentials or cookies go to the hosts being probed.
        for (const auto *server : { &m_httpFrigate, &m_proxiedFrigate, &m_loginFrigate, &m_plain401 }) {
            for (const FakeRequest &r : server->requests()) {
                QVERIFY(r.header("Authorization").isEmpty());
                QVERIFY(r.header("Cookie").isEmpty());
                if (r.path == QStringLiteral("/api/login")) {
                    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                    QCOMPARE(body.value("user").toString(), QString());
                    QCOMPARE(body.value("password").toString(), QString());
                }
            }
        }
    }

    void restartSupersedesAndClosingStops()
    {
        auto sheet = sheetOn(m_prefix + "1");
        sheet->start();
        sheet->start(); // a new scan with an empty list; the first one's messages are dropped
        QVERIFY(sheet->foundHosts().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->loading(), scaledMs(8000));
        QCOMPARE(rows(*sheet).size(), 4);
        const int probesBefore = m_httpFrigate.count(QStringLiteral("/api/version"));

        sheet->start();
        QVERIFY(sheet->loading());
        // The worker's thread goes with the sheet: closing mid-scan stops it at once.
        QPointer<QThread> worker = sheet->findChild<QThread *>();
        QVERIFY(worker);
        QVERIFY(worker->isRunning());
        sheet.reset();
        QVERIFY(worker.isNull());
        // No probe of the stopped scan reaches a server afterwards; a fresh scan still does.
        auto again = sheetOn(m_prefix + "1");
        again->start();
        QTRY_VERIFY_WITH_TIMEOUT(!again->loading(), scaledMs(8000));
        QCOMPARE(rows(*again).size(), 4);
        QVERIFY(m_httpFrigate.count(QStringLiteral("/api/version")) <= probesBefore + 2);
    }

    void addressProblemsAreShown_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("no address") << QString() << "Cannot get LAN IP (make sure you are on Wi-Fi/LAN)";
        QTest::newRow("blank") << "  "
                               << "Cannot get LAN IP (make sure you are on Wi-Fi/LAN)";
        QTest::newRow("three parts") << "127.0.1"
                                     << "Invalid IP: 127.0.1";
        QTest::newRow("not numbers") << "a.b.c.d"
                                     << "Invalid IP: a.b.c.";
    }
    void addressProblemsAreShown()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        auto sheet = sheetOn(address.isNull() ? std::nullopt : std::optional<QString>(address));
        sheet->start();
        QTRY_VERIFY(!sheet->loading());
        QCOMPARE(sheet->errorText(), message);
        QVERIFY(sheet->foundHosts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
