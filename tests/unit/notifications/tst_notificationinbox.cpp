/*
 * Runs the notification inbox and the class that shows desktop notifications against storage kept
 * in memory, and against a badge and a notifier that record what reaches them. The store saves and
 * broadcasts a change on a later turn of the event loop, so several changes made in one turn cost
 * one write. A test reaches that turn by awaiting the returned task or by calling runQueuedWork().
 * Time comes from m_now, which the tests raise by hand; it keeps its value from one slot to the
 * next, so expected times are compared with m_now and not with a fixed number.
 */
#include "localnotifications.h"
#include "notificationinbox.h"
#include "platformservices.h"
#include "waits.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace
{
/// The preferences of one test: the text kept and how often it was written.
struct MemoryStorage {
    // This stays the first member because tests write MemoryStorage memory { text } to start a
    // store with saved content.
    QString text;
    int writes = 0;
    // Both functions capture this, so the object must stay in place and outlive the store. The
    // tests declare it before the store for that reason: the store can still write while it is
    // being destroyed.
    NotificationInboxStore::Storage storage()
    {
        return { [this] {
                    return text;
                },
            [this](const QString &t) {
                text = t;
                ++writes;
            } };
    }
    // Text that is empty or not a JSON array gives an empty array here, so a size of 0 alone does
    // not prove that a save took place. Tests that care also check the number of writes.
    QJsonArray stored() const { return QJsonDocument::fromJson(text.toUtf8()).array(); }
};

/// Records each badge count; while `hold` is set a call waits until release() lets it finish.
class RecordingBadge : public QObject, public ApplicationBadgeService
{
    Q_OBJECT
public:
    QList<int> counts;
    bool hold = false;
    bool isSupported() const override { return true; }
    // A call made while hold is false finishes without suspending, so most tests need not think
    // about the badge's timing.
    QCoro::Task<ApiStatus> setCount(int count) override
    {
        // Recorded before the wait, so a test can see that an update has started while it is still
        // held.
        counts << count;
        // The flag is read once, on entry. Clearing it later does not free a call that is already
        // waiting; that takes release().
        if (hold)
            co_await qCoro(this, &RecordingBadge::released);
        co_return Done {};
    }
    // The signal is not remembered. A release with no call waiting has no effect on calls that
    // come later.
    void release() { Q_EMIT released(); }
Q_SIGNALS:
    void released();
};

/// A desktop notifier that can refuse its set-up; it records each notification together with
/// whether the inbox already held it when it was shown.
class RecordingNotifier : public DesktopNotifierService
{
public:
    // Refusal is the default, so a test that wants notifications shown must clear this first.
    bool setUpFails = true;
    int setUps = 0;
    // Not owned. It must be set before the first notification is shown, since notify() reads it
    // without a check. It cannot be passed in earlier because the notifier is created before the
    // store.
    NotificationInboxStore *inbox = nullptr;
    struct Shown {
        QString title, body, key;
        bool inInboxAlready;
    };
    QList<Shown> shown;

    QCoro::Task<ApiStatus> setUp(QString) override
    {
        // Counted before the refusal, so failed tries are included.
        ++setUps;
        if (setUpFails)
            co_return ApiError::apiException(QStringLiteral("no notification service"));
        co_return Done {};
    }
    QCoro::Task<ApiStatus> notify(QString title, QString body, QString, QString key) override
    {
        bool found = false;
        // The store keeps titles trimmed while the notifier gets the title as passed, so the title
        // is trimmed for the comparison.
        for (const auto &item : inbox->items())
            found = found || item.title == title.trimmed();
        shown << Shown { title, body, key, found };
        co_return Done {};
    }
    // No test here opens a notification, so the handler is not kept.
    void setActivationHandler(std::function<void(const QString &)>) override { }
};

// A compact form of an item for tables: id|kind|ts|read|payload ("-" when absent).
QString brief(const NotificationInboxItem &item)
{
    // An item with id b, time 5 and nothing else set reads "b|other|5|unread|-". A payload that is
    // present but empty leaves the last field empty, which keeps it apart from a missing one.
    return QStringList { item.id,
        notificationKindName(item.kind),
        QString::number(item.ts),
        item.read ? "read" : "unread",
        item.payload.value_or("-") }
        .join('|');
}
} // namespace

class TestNotificationInbox : public QObject
{
    Q_OBJECT

    qint64 m_now = 1'700'000'000'000;
    // The function reads m_now at the time of the call, so raising m_now also moves the clock of a
    // store that already exists.
    NotificationInboxStore::Clock clock()
    {
        return [this] {
            return m_now;
        };
    }

private Q_SLOTS:
    // Saved text may be damaged, so the rule is to keep what can be read: a bad entry is dropped,
    // and a bad field falls back to its default without losing the item.
    void storedTextIsReadTolerantly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("not JSON") << "[{\"id\":" << QStringList {};
        QTest::newRow("an object") << R"({"id":"a","ts":1})" << QStringList {};
        // Of the five entries one survives. The number, the null and the text are no objects, and
        // the blank id names nothing. The id that is kept loses its outer blanks.
        QTest::newRow("odd entries") << R"([1, null, {"id":"  "}, "x", {"id":" b ","ts":5}])"
                                     << QStringList { "b|other|5|unread|-" };
        QTest::newRow("ts as digits") << R"([{"id":"a","kind":"alert","ts":"123","read":true}])"
                                      << QStringList { "a|alert|123|read|-" };
        // The fraction is cut off, not rounded: 12.9 becomes 12.
        QTest::newRow("ts fraction") << R"([{"id":"a","kind":"event","ts":12.9,"payload":"event:1"}])"
                                     << QStringList { "a|event|12|unread|event:1" };
        // An unreadable time becomes 0 and the item stays. A null payload reads the same as a
        // missing one.
        QTest::newRow("ts not a number") << R"([{"id":"a","ts":"x","payload":null}])"
                                         << QStringList { "a|other|0|unread|-" };
        // Kind names must match exactly, including case. A capital "Alert" or a number becomes
        // "other".
        QTest::newRow("kind spelt otherwise") << R"([{"id":"a","kind":"Alert"},{"id":"c","kind":7}])"
                                              << QStringList { "a|other|0|unread|-", "c|other|0|unread|-" };
        // The text "true" does not count as read; the item stays unread, so the user still sees it
        // as new.
        QTest::newRow("read as text") << R"([{"id":"a","read":"true"}])" << QStringList { "a|other|0|unread|-" };
    }
    void storedTextIsReadTolerantly()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        MemoryStorage memory { text };
        // The null argument stands where other tests pass the platform services: the store must
        // also work without any.
        NotificationInboxStore store(memory.storage(), nullptr, clock());
        QStringList read;
        for (const auto &item : store.items())
            read << brief(item);
        QCOMPARE(read, items);
        // Reading writes nothing back; the next change replaces the text.
        QCOMPARE(memory.writes, 0);
    }

    void addKeepsTheNewest200InMemoryAndStored()
    {
        MemoryStorage memory;
        NotificationInboxStore store(memory.storage(), nullptr, clock());
        QSignalSpy broadcasts(&store, &NotificationInboxStore::itemsChanged);
        // One add more than the limit of 200: t0 falls out, and since the newest comes first, the
        // list runs from t200 down to t1.
        for (int i = 0; i < 201; ++i) {
            ++m_now;
            // Awaiting inside the loop lets the save run after each add. The burst test below
            // starts its adds without waiting and gets a single save.
            QCoro::waitFor(store.add(QStringLiteral("t%1").arg(i), QStringLiteral("b"), QStringLiteral("alert")));
        }
        const auto items = store.items();
        QCOMPARE(items.size(), 200);
        QCOMPARE(items.first().title, QStringLiteral("t200"));
        QCOMPARE(items.last().title, QStringLiteral("t1"));
        const QJsonArray stored = memory.stored();
        QCOMPARE(stored.size(), 200);
        QCOMPARE(stored.first().toObject().value("title").toString(), QStringLiteral("t200"));
        // The default passed to toBool() is true, so a missing "read" key fails the check instead
        // of passing for false.
        QCOMPARE(stored.first().toObject().value("read").toBool(true), false);
        QCOMPARE(stored.first().toObject().value("kind").toString(), QStringLiteral("alert"));
        QCOMPARE(stored.last().toObject().value("title").toString(), QStringLiteral("t1"));
        // The item that fell out was unread too, but it no longer counts: 200, not 201.
        QCOMPARE(store.unreadCount(), 200);
        // Each awaited add was saved and broadcast before the next.
        QCOMPARE(broadcasts.size(), 201);
        QCOMPARE(broadcasts.last().first().value<NotificationInboxItems>().size(), 200);
    }

    void addNormalisesItsInput_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("payload");
        QTest::addColumn<QString>("storedKind");
        QTest::addColumn<QJsonValue>("storedPayload");
        QTest::newRow("alert") << "alert" << QVariant("review:1") << "alert" << QJsonValue("review:1");
        // An invalid QVariant means that no payload was given, which is stored as null. The kind
        // is matched by exact case here as well, as it is when saved text is read.
        QTest::newRow("capital Alert") << "Alert" << QVariant() << "other" << QJsonValue(QJsonValue::Null);
        QTest::newRow("unknown word") << "push" << QVariant(" event:9 ") << "other" << QJsonValue("event:9");
        // A payload of blanks was still given, so it is stored as empty text and not as null.
        QTest::newRow("blank payload") << "motion" << QVariant("   ") << "motion" << QJsonValue("");
    }
    void addNormalisesItsInput()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, payload);
        QFETCH(QString, storedKind);
        QFETCH(QJsonValue, storedPayload);
        MemoryStorage memory;
        NotificationInboxStore store(memory.storage(), nullptr, clock());
        // Turns the invalid QVariant of the table into a missing payload, so that blank text and
        // no payload stay two separate cases.
        const std::optional<QString> given = payload.isValid() ? std::optional(payload.toString()) : std::nullopt;
        QCoro::waitFor(store.add(QStringLiteral("  Front door "), QStringLiteral(" person "), kind, given));
        const QJsonObject o = memory.stored().first().toObject();
        QCOMPARE(o.value("kind").toString(), storedKind);
        QCOMPARE(o.value("payload"), storedPayload);
        QCOMPARE(o.value("title").toString(), QStringLiteral("Front door"));
        QCOMPARE(o.value("body").toString(), QStringLiteral("person"));
        QCOMPARE(o.value("ts").toInteger(), m_now);
        // The id starts with the time of the add, which is why adds within one millisecond can
        // collide; itemsOfTheSameMillisecondShareAnId() covers that.
        QVERIFY(o.value("id").toString().startsWith(QString::number(m_now) + "_"));
    }

    void changesThatChangeNothingNeitherSaveNorBroadcast()
    {
        MemoryStorage memory { R"([{"id":"a","kind":"event","read":true},{"id":"b","kind":"event","read":true}])" };
        NotificationInboxStore store(memory.storage(), nullptr, clock());
        QSignalSpy broadcasts(&store, &NotificationInboxStore::itemsChanged);
        QCoro::waitFor(store.markRead(QStringLiteral("nobody")));
        QCoro::waitFor(store.markRead(QStringLiteral("a"))); // already read
        QCoro::waitFor(store.markAllRead());
        QCoro::waitFor(store.remove(QStringLiteral("nobody")));
        QCoro::waitFor(store.clearKind(NotificationInboxKind::Alert));
        // Gives a wrongly queued save the chance to run. Without it the two zero checks could pass
        // just because the event loop had not turned yet.
        QVERIFY(runQueuedWork());
        QCOMPARE(memory.writes, 0);
        QCOMPARE(broadcasts.size(), 0);
        // A single call removes both items, and that makes one write and one broadcast, not one
        // for each item.
        QCoro::waitFor(store.clearKind(NotificationInboxKind::Event));
        QCOMPARE(memory.writes, 1);
        QCOMPARE(memory.stored().size(), 0);
        QCoro::waitFor(store.clearAll()); // already empty
        QVERIFY(runQueuedWork());
        QCOMPARE(memory.writes, 1);
        QCOMPARE(broadcasts.size(), 1);
    }

    // The clock stands still here, so ids differ only through the content. The first two adds are
    // equal once trimmed and get one id; the third has another body. With the newest first, "car"
    // is at index 0 and the twins are at 1 and 2.
    void itemsOfTheSameMillisecondShareAnId()
    {
        MemoryStorage memory;
        NotificationInboxStore store(memory.storage(), nullptr, clock());
        QCoro::waitFor(store.add("Alert", "person", "alert", QString("review:1")));
        QCoro::waitFor(store.add(" Alert", "person ", "alert", QString("review:1")));
        QCoro::waitFor(store.add("Alert", "car", "alert", QString("review:1")));
        const auto items = store.items();
        QCOMPARE(items.at(0).id == items.at(1).id, false); // "car" differs
        QCOMPARE(items.at(1).id, items.at(2).id);
        // A change by id reaches each item that carries it: of three unread items one is left, and
        // the removal below likewise takes both twins.
        QCoro::waitFor(store.markRead(items.at(1).id));
        QCOMPARE(store.unreadCount(), 1);
        QCoro::waitFor(store.remove(items.at(1).id));
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(store.items().first().body, QStringLiteral("car"));
        QCOMPARE(memory.stored().size(), 1);
    }

    // Compare addKeepsTheNewest200InMemoryAndStored(), where each add was awaited and saved by
    // itself. Here 10000 adds on one turn end in one write and one broadcast.
    void aBurstOfAddsIsSavedOnceAndKeepsTheNewest()
    {
        MemoryStorage memory;
        NotificationInboxStore store(memory.storage(), nullptr, clock());
        QSignalSpy broadcasts(&store, &NotificationInboxStore::itemsChanged);
        std::vector<QCoro::Task<QString>> adds;
        adds.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            ++m_now;
            // A QCoro task begins to run as soon as it is called, so each add is already under way
            // when it enters the vector. Keeping the tasks lets the test wait for them later.
            adds.push_back(store.add(QStringLiteral("t%1").arg(i), "b", "detection"));
        }
        // Nothing was written while the adds ran on this turn of the event loop.
        QCOMPARE(memory.writes, 0);
        // Tasks can be moved but not copied, hence the move. The first wait turns the event loop
        // and lets the shared save run; the later ones add no further write.
        for (auto &add : adds)
            QCoro::waitFor(std::move(add));
        QCOMPARE(memory.writes, 1);
        QCOMPARE(broadcasts.size(), 1);
        // Of t0 to t9999 the last 200 remain, which are t9800 to t9999.
        QCOMPARE(memory.stored().size(), 200);
        QCOMPARE(memory.stored().first().toObject().value("title").toString(), QStringLiteral("t9999"));
        QCOMPARE(store.unreadCount(), 200);
    }

    void aStoreThatGoesWritesItsPendingChange()
    {
        // Declared outside the inner block, because the store writes to it while being destroyed
        // at the end of that block.
        MemoryStorage memory;
        {
            NotificationInboxStore store(memory.storage(), nullptr, clock());
            // The task is held but not awaited, so the event loop does not turn and the save is
            // still pending when the store goes.
            auto pending = store.add("last words", "b", "other");
            Q_UNUSED(pending);
        }
        QCOMPARE(memory.stored().size(), 1);
        // Work queued by the add may still be waiting in the event loop. It must run without
        // touching the store, which no longer exists.
        QVERIFY(runQueuedWork());
    }

    void aBadgeUpdateAskedForWhileOneRunsFollowsIt()
    {
        auto platform = std::make_shared<PlatformServices>();
        auto owned = std::make_unique<RecordingBadge>();
        // The platform object takes ownership on the next line, so the plain pointer is kept for
        // looking at the badge. It stays valid as long as platform lives.
        RecordingBadge *badge = owned.get();
        platform->add(std::move(owned));
        MemoryStorage memory { R"([{"id":"a","read":false}])" };
        NotificationInboxStore store(memory.storage(), platform, clock());
        // Set before loading, since loading the saved item already sends the first count.
        badge->hold = true;
        store.ensureLoaded();
        QCOMPARE(badge->counts, QList<int> { 1 });
        // Two changes while the first update still runs: one more update follows, with the count
        // of the moment it starts.
        QCoro::waitFor(store.add("x", "y", "alert"));
        ++m_now;
        QCoro::waitFor(store.add("x", "z", "alert"));
        // Both adds are finished and saved, yet no second update has begun: a slow badge holds up
        // later badge updates but not the store.
        QCOMPARE(badge->counts, QList<int> { 1 });
        // Cleared before the release; otherwise the update that follows would wait as well and the
        // final 0 could not be sent.
        badge->hold = false;
        badge->release();
        // One saved item and two adds make 3. The value in between, 2, is never sent.
        QTRY_COMPARE(badge->counts, (QList<int> { 1, 3 }));
        QCoro::waitFor(store.markAllRead());
        QTRY_COMPARE(badge->counts, (QList<int> { 1, 3, 0 }));
    }

    void showStoresFirstThenNotifies()
    {
        auto platform = std::make_shared<PlatformServices>();
        auto owned = std::make_unique<RecordingNotifier>();
        RecordingNotifier *notifier = owned.get();
        notifier->setUpFails = false;
        platform->add(std::move(owned));
        MemoryStorage memory;
        NotificationInboxStore store(memory.storage(), platform, clock());
        // Must come before the first notification, because the notifier searches this inbox when
        // it is called.
        notifier->inbox = &store;
        LocalNotifications local(&store, platform);
        QVERIFY(QCoro::waitFor(local.setUp()));
        QVERIFY(QCoro::waitFor(local.setUp()));
        QCOMPARE(notifier->setUps, 1); // set up once
        // An unknown kind does not stop the notification: it is shown, and the item is filed as
        // Other.
        QVERIFY(QCoro::waitFor(local.showNotification("Garage", "car", "nonsense", std::nullopt)));
        QCOMPARE(notifier->shown.size(), 1);
        QCOMPARE(notifier->shown.first().title, QStringLiteral("Garage"));
        QCOMPARE(notifier->shown.first().body, QStringLiteral("car"));
        QVERIFY(notifier->shown.first().inInboxAlready);
        // Opening it on the desktop names its inbox item.
        QCOMPARE(notifier->shown.first().key, store.items().first().id);
        QCOMPARE(store.items().first().kind, NotificationInboxKind::Other);
        QCOMPARE(memory.stored().size(), 1);
    }

    // The notifier is present but refuses its set-up. The result then reports failure, while the
    // item is saved and counted on the badge all the same.
    void withoutANotifierTheItemIsStillStored()
    {
        auto platform = std::make_shared<PlatformServices>();
        auto owned = std::make_unique<RecordingNotifier>();
        RecordingNotifier *notifier = owned.get();
        platform->add(std::move(owned));
        platform->add(std::make_unique<RecordingBadge>());
        // Fetched back by its role, since ownership was already handed over. The cast holds
        // because this test registered a RecordingBadge for that role.
        auto *badge = static_cast<RecordingBadge *>(platform->service(PlatformRole::ApplicationBadge));
        MemoryStorage memory;
        NotificationInboxStore store(memory.storage(), platform, clock());
        notifier->inbox = &store;
        LocalNotifications local(&store, platform);
        // One warning however often it is tried.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("desktop notifications unavailable: .*no notification"));
        // The line above uses up one matching warning; from here on a second one fails the test.
        // The two together allow exactly one.
        QTest::failOnWarning(QRegularExpression("desktop notifications unavailable"));
        QVERIFY(!QCoro::waitFor(local.showNotification("Front", "person", "event", QString("event:1"))));
        ++m_now;
        QVERIFY(!QCoro::waitFor(local.showNotification("Front", "dog", "event", QString("event:2"))));
        QCOMPARE(memory.stored().size(), 2);
        QCOMPARE(notifier->setUps, 2); // each try sets up again
        QVERIFY(notifier->shown.isEmpty());
        // The badge is updated apart from the awaited call, so the check is retried until the
        // count arrives.
        QTRY_COMPARE(badge->counts.last(), 2);
        // Once the service is there, the next notification reaches it.
        notifier->setUpFails = false;
        ++m_now;
        QVERIFY(QCoro::waitFor(local.showNotification("Front", "cat", "event", std::nullopt)));
        // Just the new notification is shown. The two that failed earlier stay in the inbox and
        // are not sent again.
        QCOMPARE(notifier->shown.size(), 1);
        // Clearing empties the inbox whatever the notifier does.
        notifier->setUpFails = true;
        QCoro::waitFor(local.clearInbox());
        QCOMPARE(memory.stored().size(), 0);
        QTRY_COMPARE(badge->counts.last(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNotificationInbox)
#include "tst_notificationinbox.moc"
