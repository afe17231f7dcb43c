/*
 * Checks two sets of text functions: those that turn a label, camera name, hour and confidence
 * into English and Chinese sentences, and the model record's writing to and reading from JSON. Qt
 * Test runs each private slot as a test; a slot ending in _data first fills a table, and the slot
 * of the same name then runs once per row and fetches the columns by name. The phrase tests fix
 * single pieces and their borders, and the whole-sentence tests fix how those pieces are joined.
 * The slots share no state, so they can run in any order.
 */
#include "localaimodelinfo.h"
#include "localaitexts.h"

#include <QJsonDocument>
#include <QtTest>

// The description texts and the model record's stored form: tables of the cases that decide a
// row, a phrase or a value.
class TestLocalAiTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows cover the clean-up of the raw text, the synonyms and the order in which the kinds
    // are tried. A new synonym can shadow an old one, so a change to the matching should keep all
    // of these results.
    void canonicalLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("kind");
        QTest::newRow("Person") << "Person"
                                << "person";
        QTest::newRow("people") << "people"
                                << "person";
        QTest::newRow("woman") << "woman"
                               << "person";
        // A label that matches no kind comes back as itself, not as "object". The sentence
        // functions must therefore cope with kinds they have no row for, which
        // otherLabelRowAndAdvanced() checks with this same word.
        QTest::newRow("human is no kind") << "human"
                                          << "human";
        QTest::newRow("motorbike") << "motorbike"
                                   << "motorcycle";
        QTest::newRow("mountain bike") << "mountain bike"
                                       << "bicycle";
        // "carpet" holds both "car" and "pet", and "pet" is a kind too. Expecting "car" fixes that
        // the vehicle words are tried before the animal words.
        QTest::newRow("carpet is a car (row 5 first)") << "carpet"
                                                       << "car";
        // Letter case is dropped and the underscore becomes a space, so both spellings of a label
        // end in one kind.
        QTest::newRow("Traffic_Light cleaned") << "Traffic_Light"
                                               << "traffic light";
        QTest::newRow("object with index") << "object #4"
                                           << "object";
        // An empty label still gets a usable noun, so a sentence never has a gap where the label
        // belongs.
        QTest::newRow("empty") << ""
                               << "object";
        QTest::newRow("backpack is a bag") << "backpack"
                                           << "bag";
        QTest::newRow("cat") << "tabby cat"
                             << "cat";
        QTest::newRow("animal") << "animal"
                                << "pet";
    }
    // The second comparison feeds the expected kind back in. No kind may be caught by another
    // rule: "motorcycle" must stay "motorcycle" and "pet" must stay "pet", so a label can pass
    // through twice without harm.
    void canonicalLabel()
    {
        QFETCH(QString, label);
        QFETCH(QString, kind);
        QCOMPARE(LocalAiTexts::canonicalLabel(label), kind);
        QCOMPARE(LocalAiTexts::canonicalLabel(kind), kind); // idempotent
    }

    // Both languages are checked from the same raw name, so a word known to one and not to the
    // other shows up as a failing row.
    void cameraPhrases_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // The name holds both "back" and "door". If the yard words were tried first, this camera
        // would be described as the backyard one.
        QTest::newRow("Back_Door: door before back") << "Back_Door"
                                                     << "the front door camera" << u"前门摄像头"_qs;
        QTest::newRow("Driveway") << "Driveway"
                                  << "the driveway camera" << u"车道摄像头"_qs;
        // A name with no known word is trimmed but otherwise kept as typed. The Chinese phrase
        // puts a space between such a name and the noun, which the translated names do not have.
        QTest::newRow("Garden keeps its case") << " Garden "
                                               << "the Garden camera" << u"Garden 摄像头"_qs;
        // A lone hyphen counts as no name and gives the same phrase as empty text.
        QTest::newRow("hyphen") << "-"
                                << "the current camera" << u"当前摄像头"_qs;
        QTest::newRow("empty") << ""
                               << "the current camera" << u"当前摄像头"_qs;
        // "yard" alone is enough for the backyard phrase; the name need not contain "back".
        QTest::newRow("yard") << "side_yard"
                              << "the backyard camera" << u"后院摄像头"_qs;
        QTest::newRow("garage") << "Garage"
                                << "the garage camera" << u"车库摄像头"_qs;
    }
    void cameraPhrases()
    {
        QFETCH(QString, camera);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QCOMPARE(LocalAiTexts::cameraEn(camera), english);
        QCOMPARE(LocalAiTexts::cameraZh(camera), chinese);
    }

    // The hours sit on both sides of each border: morning is 5 to 10, day 11 to 16, evening 17 to
    // 19, and night runs from 20 across midnight to 4. Hour 0 is there because the night range
    // wraps.
    void hourBorders()
    {
        const QList<QPair<int, QString>> cases { { 4, "at night" },
            { 5, "in the morning" },
            { 10, "in the morning" },
            { 11, "during the day" },
            { 16, "during the day" },
            { 17, "in the evening" },
            { 19, "in the evening" },
            { 20, "at night" },
            { 0, "at night" } };
        // The loop is one test to Qt, so the hour is passed as the message to tell which case
        // failed. The first wrong hour ends the slot.
        for (const auto &[hour, phrase] : cases)
            QVERIFY2(LocalAiTexts::timeEn(hour) == phrase, qPrintable(QString::number(hour)));
        QCOMPARE(LocalAiTexts::timeZh(4), u"夜间"_qs);
        QCOMPARE(LocalAiTexts::timeZh(5), u"早晨"_qs);
    }

    // Both limits belong to the higher step: 0.7 is already high and 0.3 already moderate, while
    // 0.6999 is not yet high. At 0 the sentence names the basis of the description instead of a
    // confidence. The phrases end without punctuation because the callers continue them in
    // different ways.
    void confidenceBorders()
    {
        QCOMPARE(LocalAiTexts::confidenceEn(0.7), "The model confidence is high");
        QCOMPARE(LocalAiTexts::confidenceEn(0.6999), "The model confidence is moderate");
        QCOMPARE(LocalAiTexts::confidenceEn(0.3), "The model confidence is moderate");
        QCOMPARE(LocalAiTexts::confidenceEn(0),
            "This description is mainly based on the event label and image characteristics");
        QCOMPARE(LocalAiTexts::confidenceZh(0.3), u"模型置信度中等"_qs);
    }

    void workedExample()
    {
        // Traced through the pieces: "Front_Door" gives the front door camera, hour 8 lies in 5 to
        // 10 and gives the morning, and 0.82 is at least 0.7 and gives high. The review advice
        // follows the confidence phrase after a semicolon, within the same sentence.
        QCOMPARE(LocalAiTexts::englishDetailed(QStringLiteral("Front_Door"), QStringLiteral("person"), 0.82, 8),
            QStringLiteral("the front door camera detected a person in the morning. The person may be passing "
                           "through, approaching, or staying within the monitored area. The model confidence is "
                           "high; review the recording to confirm the exact activity."));
    }

    void otherLabelRowAndAdvanced()
    {
        // human selects the row of any other label; its own wording never shows.
        const QString text = LocalAiTexts::englishDetailed({}, QStringLiteral("human"), 0, 22);
        // The empty camera name gives "the current camera", hour 22 gives night and confidence 0
        // gives the wording about the event label.
        QCOMPARE(text,
            QStringLiteral("the current camera detected activity or an object change at night. This description is "
                           "mainly based on the event label and image characteristics; review the recording for "
                           "more details."));
        LocalAiSceneInfo scene;
        scene.dim = true;
        scene.highContrast = true;
        // With both flags set the two remarks are joined by a comma, dimness first. There is no
        // closing full stop, because the advanced text adds its own.
        QCOMPARE(LocalAiTexts::sceneZh(scene), u"画面光线较暗，可能是夜间或低光环境，明暗对比较明显"_qs);
        // The empty braces pass a scene with its default values, which reads as normal lighting.
        // Here the confidence phrase stands as a sentence of its own, unlike in the detailed text:
        // 0.5 lies between 0.3 and 0.7 and gives moderate.
        QCOMPARE(LocalAiTexts::englishAdvanced(QStringLiteral("Garage"), QStringLiteral("car"), {}, 0.5, 12),
            QStringLiteral("the garage camera captured a vehicle-related event during the day. The scene has normal "
                           "lighting and the main area is visible. A vehicle may be passing by, parked, or stopped "
                           "near the monitored area. Review the recording to confirm whether it entered the "
                           "driveway, approached the entrance, or simply passed through. The model confidence is "
                           "moderate."));
        // The dim scene from above appears word for word inside the longer text, so a change to
        // sceneZh() also changes this result.
        QCOMPARE(LocalAiTexts::chineseAdvanced(QStringLiteral("-"), QStringLiteral("dog"), scene, 0.9, 3),
            u"当前摄像头在夜间捕捉到狗或宠物活动。画面光线较暗，可能是夜间或低光环境，明暗对比较明显。画面中可能有动物经过、停留或靠近监控区域，建议结合录像确认是否进入院子、门口或车道。模型置信度较高。"_qs);
        // "Porch" shares the front door phrase and "Parcel" selects the package row. The
        // confidence 0.1 is above zero but below 0.3, and it gets the same wording about the event
        // label as 0 does.
        QCOMPARE(LocalAiTexts::chineseDetailed(QStringLiteral("Porch"), QStringLiteral("Parcel"), 0.1, 18),
            u"前门摄像头在傍晚检测到疑似包裹或箱子，可能与投递、取件或门口物品变化有关。主要根据事件标签和画面特征生成描述，建议检查画面中的门口或地面区域。"_qs);
    }

    // In the rows with present set to false the later columns are fillers: recordReading() returns
    // before it looks at them.
    void recordReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("inputSize");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        // The text "false" is no JSON boolean, so enabled keeps its default of true. The row also
        // fixes the defaults for missing fields: size 224, mode "advanced" and the standard name.
        QTest::newRow("enabled as the string false")
            << R"({"modelPath":"/m/a.tflite","enabled":"false"})" << true << 224 << true << "advanced"
            << "Local AI Image Model";
        // Digits in a string are accepted as a size, and a real JSON false is honoured. The mode
        // is kept as given, even when it is an unfamiliar word.
        QTest::newRow("inputSize as the string 320")
            << R"({"modelPath":"/m/a.tflite","inputSize":"320","enabled":false,"mode":"x"})" << true << 320 << false
            << "x"
            << "Local AI Image Model";
        // A number in a text field is turned into text, so the name 7 becomes "7" instead of the
        // default name.
        QTest::newRow("inputSize 300 as a number")
            << R"({"modelPath":"/m/a.tflite","inputSize":300,"name":7})" << true << 300 << true << "advanced"
            << "7";
        QTest::newRow("inputSize that is no number")
            << R"({"modelPath":"/m/a.tflite","inputSize":"abc"})" << true << 224 << true << "advanced"
            << "Local AI Image Model";
        // The model path is the one field a record cannot do without: blanks count as missing, and
        // the whole record is then refused although a name is present.
        QTest::newRow("blank modelPath") << R"({"modelPath":"  ","name":"x"})" << false << 0 << false << ""
                                         << "";
        QTest::newRow("not an object") << "[1,2]" << false << 0 << false << ""
                                       << "";
        QTest::newRow("not JSON") << "{oops" << false << 0 << false << ""
                                  << "";
        QTest::newRow("blank") << "   " << false << 0 << false << ""
                               << "";
    }
    void recordReading()
    {
        QFETCH(QString, json);
        QFETCH(bool, present);
        const auto info = LocalAiModelInfo::fromJsonText(json);
        QCOMPARE(info.has_value(), present);
        // An absent record leaves the optional empty, so the field checks below must not
        // dereference it.
        if (!present)
            return;
        QTEST(info->inputSize, "inputSize");
        QTEST(info->enabled, "enabled");
        QTEST(info->mode, "mode");
        QTEST(info->name, "name");
    }

    void recordRoundTripAndOrder()
    {
        LocalAiModelInfo info;
        info.name = QStringLiteral("Yard \"model\"");
        info.modelPath = QStringLiteral("/m/yard.tflite");
        info.labelsPath = QStringLiteral("/m/yard_labels.txt");
        info.inputSize = 300;
        info.enabled = false;
        info.mode = QStringLiteral("template");
        // The 89 milliseconds must come out as ".089", padded to three digits. The stored text
        // carries no time zone mark.
        info.installedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
        const QString text = info.toJsonText();
        // The order of the keys is part of the stored form: name and modelPath lead, and
        // installedAt closes the object. A QJsonObject sorts its keys, so writing the record
        // through one would break this.
        QVERIFY(text.startsWith(QStringLiteral("{\"name\":\"Yard \\\"model\\\"\",\"modelPath\":")));
        QVERIFY(text.contains(QStringLiteral("\"installedAt\":\"2026-03-04T05:06:07.089\"}")));
        // The reader returns an optional, and an empty one never equals a record, so this also
        // fails if the text cannot be read back.
        QCOMPARE(LocalAiModelInfo::fromJsonText(text), info);
        LocalAiModelInfo bare = info;
        bare.labelsPath.reset();
        bare.installedAt.reset();
        // An unset path is written as null, not left out, and the next check reads that null back
        // as unset.
        QVERIFY(bare.toJsonText().contains(QStringLiteral("\"labelsPath\":null")));
        QCOMPARE(LocalAiModelInfo::fromJsonText(bare.toJsonText()), bare);
    }

    void safeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("default name") << "Frigate Local Image AI"
                                      << "frigate_local_image_ai";
        // Blanks and underscores at the ends are cut, "!!" shrinks to one underscore, and the
        // double hyphen stays as it is.
        QTest::newRow("runs and ends") << "  __My--Model!!v2__ "
                                       << "my--model_v2";
        // No usable character is left here, so the result is empty, and a caller needs its own
        // fallback before building a path from it.
        QTest::newRow("Chinese") << u"本机模型"_qs << "";
    }
    void safeFileName()
    {
        QFETCH(QString, name);
        QTEST(LocalAiModelInfo::safeFileName(name), "safe");
    }
};

QTEST_GUILESS_MAIN(TestLocalAiTexts)
#include "tst_localaitexts.moc"
