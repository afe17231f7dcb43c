#include "fakefrigateserver.h"
#include "httpconnection.h"

#include <QCoroTask>
#include <QtTest>

using namespace std::chrono_literals;

// A request's own time limit bounds that request alone: the connection's limits, and so every
// other request on it, stay as they were.
class TestRequestLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownLimitLeavesTheConnectionAlone()
    {
        FakeFrigateServer server;
        QVERIFY(server.listen());
        FakeResponse silent;
        silent.neverAnswer = true;
        server.script("GET", QStringLiteral("/slow"), silent);
        auto connection = std::make_shared<HttpConnection>(server.baseUrl(), nullptr, false);
        connection->setTimeouts(2000ms, 2000ms, 900ms);

        HttpRequest own;
        own.path = QStringLiteral("/slow");
        own.timeLimits = HttpRequest::TimeLimits { 2000ms, 2000ms, 150ms };
        HttpRequest plain;
        plain.path = QStringLiteral("/slow");

        // Both run at once; the one with its own limit ends first, with its own limit in the text.
        auto ownTask = connection->send(own);
        auto plainTask = connection->send(plain);
        const HttpResult ownResult = QCoro::waitFor(std::move(ownTask));
        QVERIFY(!ownResult);
        QCOMPARE(ownResult.error().kind, ApiError::Kind::ReceiveTimeout);
        QVERIFY2(ownResult.error().message.contains(QLatin1String("after 150 ms")),
            qPrintable(ownResult.error().message));
        QCOMPARE(connection->receiveTimeout(), 900ms);

        const HttpResult plainResult = QCoro::waitFor(std::move(plainTask));
        QVERIFY(!plainResult);
        QVERIFY2(plainResult.error().message.contains(QLatin1String("after 900 ms")),
            qPrintable(plainResult.error().message));
        QCOMPARE(connection->connectTimeout(), 2000ms);
        QCOMPARE(connection->sendTimeout(), 2000ms);
    }
};

QTEST_GUILESS_MAIN(TestRequestLimits)
#include "tst_requestlimits.moc"
