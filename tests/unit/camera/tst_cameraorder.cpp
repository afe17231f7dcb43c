/*
 * Checks the list of camera names that CameraOrder makes from a server configuration. Most cases
 * are rows of a table run by one test; separate tests cover group order in the raw text, skipped
 * entries with their warnings, and configurations that must fail. The configuration goes in either
 * as a parsed object or as raw text, and only the text still has the file's key order, because
 * QJsonObject sorts its keys.
 */
#include "cameraorder.h"

#include <QJsonDocument>
#include <QTest>

class TestCameraOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void orders_data();
    void orders();
    void equalOrdersKeepTheConfigurationsKeyOrder();
    void malformedCameraIsSkipped();
    void tablesThatAreNotObjectsFail();
};

// Text that does not parse gives an empty object, which orderedNames() accepts as an empty list,
// so a typo in a test's JSON shows up as missing names and not as a parse error.
static QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

void TestCameraOrder::orders_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("expected");

    // Group "inside" (order 1) gives hall, then "outside" (order 2) garage and gate. Back is in no
    // group and follows; attic is disabled.
    QTest::newRow("groups by order, the rest by character code, birdseye first")
        << QByteArray(R"({"camera_groups": {"outside": {"order": 2, "cameras": ["garage", "gate"]},
                                            "inside": {"order": 1, "cameras": ["hall"]}},
                          "cameras": {"garage": {}, "gate": {}, "hall": {}, "attic": {"enabled": false}, "Back": {}},
                          "birdseye": {"enabled": true}})")
        << QStringList { "birdseye", "hall", "garage", "gate", "Back" };
    // "D" has a lower character code than "b". The text "no" does not disable a camera.
    QTest::newRow("no groups: enabled cameras, upper case first")
        << QByteArray(R"({"cameras": {"yard": {}, "Drive": {"enabled": true}, "attic": {"enabled": false},
                                       "back": {"enabled": "no"}}})")
        << QStringList { "Drive", "back", "yard" };
    // The empty name in the group is dropped as well.
    QTest::newRow("a group does not bring in a disabled camera, but does one the table lacks") << QByteArray(
        R"({"camera_groups": {"g": {"order": 1, "cameras": ["off", "ghost", ""]}},
                          "cameras": {"off": {"enabled": false}, "on": {}}})") << QStringList { "ghost", "on" };
    // Order 3 puts group b first with y, so group a only adds x. Group c is ignored.
    QTest::newRow("a camera in two groups is listed once, at its first place") << QByteArray(
        R"({"camera_groups": {"a": {"order": 5, "cameras": ["x", "y"]}, "b": {"order": 3, "cameras": ["y"]},
                                            "c": "not an object"},
                          "cameras": {"x": {}, "y": {}}})") << QStringList { "y", "x" };
    // The one birdseye entry comes from the top-level section, and both server cameras of that
    // name are left out whatever their case.
    QTest::newRow("server cameras named birdseye never listed; enabled as text")
        << QByteArray(R"({"cameras": {"BirdsEye": {}, "birdseye": {}, "a": {}}, "birdseye": {"enabled": "TRUE"}})")
        << QStringList { "birdseye", "a" };
    QTest::newRow("birdseye disabled: no entry even when a group lists it")
        << QByteArray(R"({"camera_groups": {"g": {"order": 1, "cameras": ["birdseye", "a"]}},
                          "cameras": {"a": {}}, "birdseye": {"enabled": false}})")
        << QStringList { "a" };
    // Order 0 counts as a real order, so c precedes b; the ungrouped a follows even a group
    // without order.
    QTest::newRow("birdseye absent, groups without order come last") << QByteArray(
        R"({"camera_groups": {"late": {"cameras": ["b"]}, "early": {"order": 0, "cameras": ["c"]}},
                          "cameras": {"a": {}, "b": {}, "c": {}}})") << QStringList { "c", "b", "a" };
}

void TestCameraOrder::orders()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, expected);
    const auto doc = QJsonDocument::fromJson(config);
    // Stops a row with broken JSON here, before it could pass for an empty configuration.
    QVERIFY(doc.isObject());
    const auto names = CameraOrder::orderedNames(doc.object());
    QVERIFY(names.ok());
    QCOMPARE(*names, expected);
}

void TestCameraOrder::equalOrdersKeepTheConfigurationsKeyOrder()
{
    // "zone" comes before "attic" in the file; both have order 1, "front" has order 0.
    const QByteArray raw = R"({"cameras": {"a": {}, "z": {}, "f": {}, "x": {}},
        "camera_groups": {"zone": {"order": 1, "cameras": ["z"], "note": "a \"quoted\" {text}"},
                          "front": {"order": 0, "cameras": ["f"]},
                          "attic": {"order": 1, "cameras": ["a"], "icon": ["x", {"k": "}"}]},
                          "ba\u0073ement": {"order": 1, "cameras": ["x"]}}})";
    // The extra parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(CameraOrder::memberKeyOrder(raw, QStringLiteral("camera_groups")),
        (QStringList { "zone", "front", "attic", "basement" }));
    const auto names = CameraOrder::orderedNames(raw);
    QVERIFY(names.ok());
    QCOMPARE(*names, (QStringList { "f", "z", "a", "x" }));
    // Without the raw text the same configuration can only fall back to the names.
    QCOMPARE(*CameraOrder::orderedNames(QJsonDocument::fromJson(raw).object()), (QStringList { "f", "a", "x", "z" }));
    // A text without such an object gives an empty list, not a failure.
    QCOMPARE(CameraOrder::memberKeyOrder("[1, 2]", QStringLiteral("camera_groups")), QStringList());
    QCOMPARE(CameraOrder::memberKeyOrder(R"({"camera_groups": 3})", QStringLiteral("camera_groups")), QStringList());
}

void TestCameraOrder::malformedCameraIsSkipped()
{
    // One camera whose settings are not an object, one group whose order is not a number: both go
    // with a warning, the rest of the list stands.
    QTest::ignoreMessage(QtWarningMsg, "[W] [Cameras] group bad skipped: order is not a number");
    // Must be announced before the call that logs it, with the exact text; the test also fails if
    // the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "[W] [Cameras] camera broken skipped: its settings are not an object");
    const auto names = CameraOrder::orderedNames(json(R"({
        "camera_groups": {"bad": {"order": "first", "cameras": ["z"]}, "good": {"order": 1, "cameras": ["broken", "b"]}},
        "cameras": {"a": {}, "b": {}, "broken": 7, "z": {}}})"));
    QVERIFY(names.ok());
    // b comes from the good group. z follows a among the ungrouped cameras because its group was
    // skipped.
    QCOMPARE(*names, (QStringList { "b", "a", "z" }));
}

// A table of the wrong type fails the whole call, unlike a single bad entry, while missing tables
// simply give an empty list.
void TestCameraOrder::tablesThatAreNotObjectsFail()
{
    QVERIFY(!CameraOrder::orderedNames(json(R"({"cameras": []})")).ok());
    QVERIFY(!CameraOrder::orderedNames(json(R"({"cameras": {}, "camera_groups": 3})")).ok());
    QCOMPARE(*CameraOrder::orderedNames(json(R"({})")), QStringList {});
}

// Runs without a GUI application, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCameraOrder)
#include "tst_cameraorder.moc"
