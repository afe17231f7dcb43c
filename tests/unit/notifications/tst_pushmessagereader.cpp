/*
 * Fixes how the loosely named fields of a push message become the kind, title, body, payload and
 * image address of an inbox item, and how a name is made into a topic. The reader functions each
 * take the whole message and answer independently, so one table row checks four of them. A payload
 * is a word and an id, such as review:R9 or camera:gate, that tells what the item refers to. Many
 * rows exist to settle which field wins when several are present.
 */
#include "fcmservice.h"
#include "pushmessagereader.h"

#include <QtTest>

// Needed for PushMessage to be a column type of the test table. The macro has to stand outside any
// namespace and before the first use.
Q_DECLARE_METATYPE(PushMessage)

namespace
{
// Leaves the notification part unset, so the result depends on the data fields alone.
PushMessage withData(const QVariantMap &data)
{
    return PushMessage { data, std::nullopt };
}
} // namespace

/// How push messages from different senders are read into an inbox item, and the topic names.
class TestPushMessageReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reading_data()
    {
        QTest::addColumn<PushMessage>("message");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("payload"); // "" for none

        // The review id wins over the camera for the payload, while the camera still supplies the
        // body.
        QTest::newRow("alert review with camera")
            << withData({ { "type", "alert" }, { "review_id", "1718000000.1-abc" }, { "camera", "C" } }) << "alert"
            << "Frigate Alert"
            << "Camera: C"
            << "review:1718000000.1-abc";
        // The type is matched without regard to case and with the rest of the word ignored. The
        // plain "id" field serves as the review id here.
        QTest::newRow("aqara with id") << withData({ { "type", "Aqara_Door" }, { "id", "77" } }) << "alert"
                                       << "Aqara Alert"
                                       << "New notification"
                                       << "review:77";
        // The address names review R9 and the field names event E1; the address wins, even though
        // the kind stays event.
        QTest::newRow("relative direct url beats event id")
            << withData({ { "type", "event" }, { "event_id", "E1" }, { "direct_url", "/review?id=R9" } }) << "event"
            << "Frigate Event"
            << "New notification"
            << "review:R9";
        // The part after the # is taken as a camera name when the path is not one for a review or
        // an event. An address alone does not set the kind.
        QTest::newRow("fragment without review or event path")
            << withData({ { "direct_url", "https://nvr.example/cameras#front" } }) << "other"
            << "Quorvel Nvr"
            << "New notification"
            << "camera:front";
        // Fields inside the embedded text are read as if they stood at the top level. The kind
        // chooses the prefix: under "detection" an event_id gives review:, while under "event" it
        // gives event:, as the row with the numeric id shows.
        QTest::newRow("embedded payload as JSON text")
            << withData({ { "payload", R"({"kind":"detection","event_id":"ev-2","camera":"yard","title":"Seen"})" } })
            << "detection"
            << "Seen"
            << "Camera: yard"
            << "review:ev-2";
        QTest::newRow("embedded payload as a map")
            << withData({ { "payload", QVariantMap { { "type", "motion" }, { "camera", "gate" } } } }) << "motion"
            << "Frigate Motion"
            << "Camera: gate"
            << "camera:gate";
        // Broken embedded text must not spoil the message: the outer "message" field still becomes
        // the body.
        QTest::newRow("embedded payload that is not JSON counts as empty")
            << withData({ { "payload", "{not json" }, { "message", "hello" } }) << "other"
            << "Quorvel Nvr"
            << "hello"
            << "";
        QTest::newRow("empty message") << withData({}) << "other"
                                       << "Quorvel Nvr"
                                       << "New notification"
                                       << "";
        // The camera is left out of the body but still used for the payload.
        QTest::newRow("test type does not use the camera")
            << withData({ { "type", "test" }, { "camera", "front" } }) << "other"
            << "Test Notification"
            << "New notification"
            << "camera:front";
        // The id arrives as a floating-point number and must be written out in full digits; an
        // exponent form such as 1.718e+09 would name another event.
        QTest::newRow("numeric id in decimal text")
            << withData({ { "type", "event" }, { "event_id", 1718000000.0 } }) << "event"
            << "Frigate Event"
            << "New notification"
            << "event:1718000000";
        // Ids reach request paths when the item is opened.
        QTest::newRow("id with a slash is dropped")
            << withData({ { "type", "alert" }, { "review_id", "../../api/restart" }, { "camera", "front" } }) << "alert"
            << "Frigate Alert"
            << "Camera: front"
            << "camera:front";
        // Two dots hold no slash but still mean a step up in a path. With no camera to fall back
        // on, there is no payload at all.
        QTest::newRow("id of dots is dropped") << withData({ { "type", "event" }, { "event_id", ".." } }) << "event"
                                               << "Frigate Event"
                                               << "New notification"
                                               << "";
        // The id is checked after decoding: %2F becomes a slash, giving "a/../b", which is
        // dropped.
        QTest::newRow("direct url id with a slash")
            << withData({ { "direct_url", "/review?id=a%2F..%2Fb" } }) << "other"
            << "Quorvel Nvr"
            << "New notification"
            << "";
        // The notification part is preferred over the data fields of the same meaning, and its
        // title is trimmed.
        QTest::newRow("notification part wins")
            << PushMessage { { { "title", "data title" }, { "message", "data body" } },
                   PushNotificationPart { " Part title ", "Part body", {}, {}, {} } }
            << "other"
            << "Part title"
            << "Part body"
            << "";
    }
    void reading()
    {
        QFETCH(PushMessage, message);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, payload);
        QCOMPARE(PushMessageReader::kind(message), kind);
        QCOMPARE(PushMessageReader::title(message), title);
        QCOMPARE(PushMessageReader::body(message), body);
        // A missing payload and an empty one look alike in this check, as the table writes "" for
        // none.
        QCOMPARE(PushMessageReader::payload(message).value_or(QString()), payload);
    }

    void imageAddressCandidates()
    {
        // The blank thumbnail counts as missing, so the search goes on to the snapshot inside the
        // embedded payload.
        PushMessage message = withData({ { "payload", R"({"snapshot":"/api/x.jpg"})" }, { "thumbnail", "  " } });
        QCOMPARE(PushMessageReader::imageUrl(message).value_or(QString()), QStringLiteral("/api/x.jpg"));
        // A filled field at the top level beats the embedded one, and the notification part set
        // below beats both.
        message.data.insert(QStringLiteral("photo"), QStringLiteral("/p.jpg"));
        QCOMPARE(PushMessageReader::imageUrl(message).value_or(QString()), QStringLiteral("/p.jpg"));
        message.notification = PushNotificationPart { {}, {}, {}, QStringLiteral("/apple.jpg"), {} };
        QCOMPARE(PushMessageReader::imageUrl(message).value_or(QString()), QStringLiteral("/apple.jpg"));
        QVERIFY(!PushMessageReader::imageUrl(withData({})));
    }

    void topicNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("topic");
        QTest::newRow("space") << "Front Door"
                               << "Front_Door";
        // Dots and underscores are cut at the ends but allowed inside, as the row above shows.
        QTest::newRow("outer dots and underscores") << "..cam_"
                                                    << "cam";
        // Nothing is left after trimming, so a fixed default is used instead of an empty topic.
        // The row of non-ASCII letters ends the same way.
        QTest::newRow("only dots and underscores") << "._._"
                                                   << "frigate_default";
        QTest::newRow("letters outside ASCII") << QString::fromUtf8("門口") << "frigate_default";
        // Topic names are cut to 900 characters.
        QTest::newRow("long") << QString(1000, QLatin1Char('a')) << QString(900, QLatin1Char('a'));
    }
    void topicNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, topic);
        QCOMPARE(FcmService::sanitizeTopicName(name), topic);
    }
};

QTEST_GUILESS_MAIN(TestPushMessageReader)
#include "tst_pushmessagereader.moc"
