/*
 * Checks hostRootOf, which reduces a server address to the part that API paths are appended to.
 * Each row pairs an address with the expected root: scheme, host, any port that is not the
 * default, and a proxy's base path. An address that cannot serve as a root gives an empty text.
 */
#include "hostroot.h"

#include <QtTest>

class TestHostRoot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roots_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("root");
        QTest::newRow("plain") << "http://192.168.1.5:5000"
                               << "http://192.168.1.5:5000";
        QTest::newRow("default port dropped") << "https://nvr.lan:443/"
                                              << "https://nvr.lan";
        QTest::newRow("api path cut") << "http://nvr.lan:5000/api/events/0/snapshot.jpg"
                                      << "http://nvr.lan:5000";
        QTest::newRow("proxy base kept") << "https://host/frigate"
                                         << "https://host/frigate";
        // The cut is made at the "api" segment in any letter case, and the proxy path before it
        // stays.
        QTest::newRow("proxy base with api") << "https://host/frigate/API/events/0/snapshot.jpg"
                                             << "https://host/frigate";
        QTest::newRow("trailing slash") << "https://host/frigate/"
                                        << "https://host/frigate";
        QTest::newRow("upper-case scheme") << "HTTP://Nvr.Lan:8971"
                                           << "http://nvr.lan:8971";
        QTest::newRow("ipv6") << "http://[::1]:5000/api"
                              << "http://[::1]:5000";
        QTest::newRow("user info dropped") << "http://u:p@nvr.lan:5000"
                                           << "http://nvr.lan:5000";
        QTest::newRow("empty") << ""
                               << "";
        // In URL syntax the text before the first colon reads as a scheme, so a bare host with a
        // port is not accepted.
        QTest::newRow("no scheme") << "nvr.lan:5000"
                                   << "";
        QTest::newRow("other scheme") << "rtsp://nvr.lan:8554/cam"
                                      << "";
    }
    void roots()
    {
        QFETCH(QString, address);
        QFETCH(QString, root);
        QCOMPARE(hostRootOf(address), root);
    }
};

// Runs without creating any application object.
QTEST_APPLESS_MAIN(TestHostRoot)
#include "tst_hostroot.moc"
