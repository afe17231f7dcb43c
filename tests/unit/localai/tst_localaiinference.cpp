/*
 * Builds tiny TensorFlow Lite models, runs them through the inference engines and the description
 * service, and checks the labels, scores and finished texts. For each test, init() makes a new
 * TestWorld, points the service at its folder and fixes the clock. install() then writes a model
 * and stores its record, and describe() asks the service for a text, so install() has to come
 * first wherever a real description is expected. Steps such as makeInput(), pickPrediction() and
 * readLabels() are called directly and need no stored record. A slot ending in _data() supplies
 * the rows that the slot of the same name fetches.
 */
#include "classifier.h"
#include "localaiimagedescriptionservice.h"
#include "preferences.h"
#include "testworld.h"
#include "tinymodels.h"

#include <QCoroTask>
#include <QDir>
#include <QtTest>

#include <cmath>
#include <limits>

using TinyModels::Kind;

// The classifier on models written at test time, the steps around it, and whole descriptions.
class TestLocalAiInference : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> m_world;
    // Obtained from the services of m_world and set again by init() for each test, so it must not
    // be used once cleanup() has reset the world.
    LocalAiImageDescriptionService *m_service = nullptr;
    QString m_dir;

    // Writes under fixed file names, so a second call in one test replaces the first model and its
    // record. Empty labels leave labelsPath unset, but a labels file from an earlier call stays on
    // disk.
    LocalAiModelInfo install(const QByteArray &model, const QByteArray &labels, const QString &mode)
    {
        LocalAiModelInfo info;
        info.name = QStringLiteral("Colours");
        info.modelPath = QDir(m_dir).filePath(QStringLiteral("colours.tflite"));
        // QVERIFY leaves its function with a plain return, which a function that returns a record
        // can't contain. The lambda gives it a void function to leave; after a failed write the
        // test is marked as failed, but install() itself runs on.
        [&] {
            QVERIFY(TinyModels::write(info.modelPath, model));
        }();
        if (!labels.isEmpty()) {
            info.labelsPath = QDir(m_dir).filePath(QStringLiteral("colours_labels.txt"));
            [&] {
                QVERIFY(TinyModels::write(*info.labelsPath, labels));
            }();
        }
        info.mode = mode;
        m_service->saveModelInfo(info);
        return info;
    }
    // Runs the whole path from encoded picture to text and blocks until the coroutine is done. An
    // error comes back as text with the prefix "failed: ", so a single QCOMPARE can check either
    // outcome.
    QString describe(const QString &label, const QImage &image, const QString &camera = QStringLiteral("Garden"))
    {
        const auto text = QCoro::waitFor(
            m_service->describeImageBytes(camera, label, TinyModels::png(image), QStringLiteral("en_US")));
        return text ? *text : QStringLiteral("failed: ") + text.error().message;
    }

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<TestWorld>();
        m_service = LocalAiImageDescriptionService::of(&m_world->services());
        // Set before modelDirectory() is read, so that the model folder lies in the test's own
        // directory and not in the application data location.
        m_service->setDataDirectory(m_world->dir.path());
        m_dir = m_service->modelDirectory();
        // The folder has to be made here because install() writes into it directly, without going
        // through the service.
        QVERIFY(QDir().mkpath(m_dir));
        // Noon, so every text reads "during the day".
        m_world->services().setClock([] {
            return QDateTime(QDate(2026, 5, 1), QTime(12, 0));
        });
    }
    void cleanup() { m_world.reset(); }

    void dominantColourWins_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("label");
        for (const auto &[kind, name] :
            { std::pair { Kind::Float32, "float32" }, std::pair { Kind::UInt8, "uint8" } }) {
            QTest::addRow("%s red", name) << int(kind) << QColor(230, 40, 30) << "red";
            QTest::addRow("%s green", name) << int(kind) << QColor(20, 200, 60) << "green";
            QTest::addRow("%s blue", name) << int(kind) << QColor(10, 90, 250) << "blue";
        }
    }
    void dominantColourWins()
    {
        QFETCH(int, kind);
        QFETCH(QColor, colour);
        QFETCH(QString, label);
        // The label list is also handed to runClassifier() below, in output order: index 0 is red,
        // 1 is green and 2 is blue.
        const auto info =
            install(TinyModels::averagePoolClassifier(Kind(kind)), "0 red\n1 green\r\n2 blue\n", "advanced");
        // A third of the picture in another colour: the mean still favours the main one.
        const QImage image = TinyModels::image(colour, 90, 60, QColor(200, 200, 200), 0.33);
        // For the red row the channel means are about 220, 93 and 86 (red is 0.67 × 230 + 0.33 ×
        // 200), so the grey part narrows the lead but can't change the winner.
        const auto prediction = LocalAiImageDescriptionService::runClassifier(info, image, { "red", "green", "blue" });
        QCOMPARE(prediction.label, label);
        QVERIFY(prediction.score > 0);
    }

    void bothEnginesAgree_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("tolerance");
        QTest::newRow("float32") << int(Kind::Float32) << 1e-4f;
        // uint8: the reference engine rounds every activation to its 8-bit steps, the fast one
        // computes in float; the softmax's own step is 1/256.
        QTest::newRow("uint8") << int(Kind::UInt8) << 0.05f;
    }
    void bothEnginesAgree()
    {
        QFETCH(int, kind);
        QFETCH(float, tolerance);
        // The average-pool classifier: each engine names the dominant colour.
        const QByteArray pool = TinyModels::averagePoolClassifier(Kind(kind));
        // The means are about 96 red, 48 green and 160 blue, so blue leads clearly even though the
        // red patch is the more vivid one.
        const QImage image = TinyModels::image(QColor(30, 60, 220), 90, 60, QColor(250, 20, 20), 0.3);
        // The engine is named outright. With the automatic choice, a model that the fast engine
        // refuses would run on the reference engine and the test would not notice.
        for (const auto engine : { inference::Engine::Fast, inference::Engine::Reference }) {
            const auto c = inference::loadClassifier(std::vector<std::uint8_t>(pool.begin(), pool.end()), engine);
            // makeInput() needs the tensor's type name because the range of its values depends on
            // it: -1 to 1 for float32, 0 to 255 for uint8, as inputAndScene() checks.
            const auto values = c->run(
                LocalAiImageDescriptionService::makeInput(LocalAiImageDescriptionService::resizeNearest(image, 8),
                    QString::fromStdString(c->input().typeName)));
            QCOMPARE(LocalAiImageDescriptionService::pickPrediction(values, { "red", "green", "blue" }).label,
                QStringLiteral("blue"));
        }
        // A MobileNet-v2-shaped model: SAME padding, strides, depthwise, residual ADD, MEAN,
        // FULLY_CONNECTED and SOFTMAX give the same probabilities on both engines.
        const QByteArray net =
            TinyModels::mobileNetShaped(Kind(kind), 32, { { 1, 16, 1 }, { 6, 24, 2 }, { 6, 24, 1 } }, 10);
        const std::vector<std::uint8_t> bytes(net.begin(), net.end());
        // Both engines load the same bytes and later get the same input vector, so a difference in
        // the results can come only from the engines.
        const auto fast = inference::loadClassifier(bytes, inference::Engine::Fast);
        const auto reference = inference::loadClassifier(bytes, inference::Engine::Reference);
        // If one engine silently stood in for the other, the comparison below would hold an engine
        // against itself and pass for nothing.
        QCOMPARE(fast->engineName(), std::string("fast"));
        QCOMPARE(reference->engineName(), std::string("reference"));
        const auto input = LocalAiImageDescriptionService::makeInput(
            LocalAiImageDescriptionService::resizeNearest(
                TinyModels::image(QColor(200, 120, 40), 50, 40, Qt::darkCyan, 0.4),
                32),
            QString::fromStdString(fast->input().typeName));
        const auto a = fast->run(input);
        const auto b = reference->run(input);
        // The sizes are compared before the loop, which indexes b by the length of a. Ten is the
        // class count given to mobileNetShaped().
        QCOMPARE(a.size(), std::size_t(10));
        QCOMPARE(b.size(), a.size());
        float sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // A NaN in either result fails here as well, since a comparison with NaN is false.
            QVERIFY2(std::abs(a[i] - b[i]) <= tolerance,
                qPrintable(QStringLiteral("%1: %2 vs %3").arg(i).arg(a[i]).arg(b[i])));
            sum += a[i];
        }
        QVERIFY(std::abs(sum - 1.0f) < 0.01f); // real probabilities, dequantised
    }

    void operatorOutsideTheFastEngine()
    {
        // LOGISTIC (code 14) is not among the fast engine's operators: the automatic choice runs
        // the model on the reference engine instead of failing.
        flatbuffers::FlatBufferBuilder b;
        // A FlatBuffer is built from the leaves up: strings, vectors and inner tables must be
        // complete before the table that refers to them is started. That is why the tensors come
        // first and the model last.
        const auto tensor = [&b](const char *name) {
            return tflite::CreateTensor(b,
                b.CreateVector(std::vector<int> { 1, 3 }),
                tflite::TensorType_FLOAT32,
                0,
                b.CreateString(name));
        };
        std::vector<flatbuffers::Offset<tflite::Tensor>> tensors { tensor("in"), tensor("out") };
        // The single operator uses entry 0 of the operator codes, reads tensor 0 and writes tensor
        // 1.
        std::vector<flatbuffers::Offset<tflite::Operator>> ops {
            tflite::CreateOperator(b, 0, b.CreateVector(std::vector<int> { 0 }), b.CreateVector(std::vector<int> { 1 }))
        };
        // The code is given twice, in the old byte-sized field and in the wider one added later,
        // so that a reader of either field finds the same operator.
        std::vector<flatbuffers::Offset<tflite::OperatorCode>> codes {
            tflite::CreateOperatorCode(b, 14, 0, 1, tflite::BuiltinOperator(14))
        };
        const auto graph = tflite::CreateSubGraph(b,
            b.CreateVector(tensors),
            b.CreateVector(std::vector<int> { 0 }),
            b.CreateVector(std::vector<int> { 1 }),
            b.CreateVector(ops));
        // By TensorFlow Lite's convention buffer 0 is empty. Both tensors refer to it because
        // neither holds constant data.
        std::vector<flatbuffers::Offset<tflite::Buffer>> buffers { tflite::CreateBuffer(b) };
        tflite::FinishModelBuffer(b,
            tflite::CreateModel(b,
                3,
                b.CreateVector(codes),
                b.CreateVector(std::vector<flatbuffers::Offset<tflite::SubGraph>> { graph }),
                0,
                b.CreateVector(buffers)));
        const std::vector<std::uint8_t> bytes(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
        // This refusal is what gives the next load its meaning: without it, ending up on the
        // reference engine would not show a switch.
        QVERIFY_THROWS_EXCEPTION(inference::Error, inference::loadClassifier(bytes, inference::Engine::Fast));
        const auto c = inference::loadClassifier(bytes);
        QCOMPARE(c->engineName(), std::string("reference"));
        // The logistic function 1 / (1 + e^-x) gives exactly 0.5 for 0, and comes very close to 1
        // and 0 for 100 and -100.
        const auto out = c->run({ 0.0f, 100.0f, -100.0f });
        QVERIFY(std::abs(out[0] - 0.5f) < 1e-5f && out[1] > 0.99f && out[2] < 0.01f);
    }

    void quantisedOutputIsDequantised()
    {
        // Half red, half black: the red mean is 127.5/255 of full scale. Read raw, the uint8
        // output would say 128; dequantised with the output's scale and zero point it says 0.5.
        const QImage image = TinyModels::image(QColor(255, 0, 0), 64, 64, Qt::black, 0.5);
        const auto classifier = inference::loadClassifier([] {
            const QByteArray m = TinyModels::averagePoolClassifier(Kind::UInt8, 8, 1.0f / 255.0f, 0);
            return std::vector<std::uint8_t>(m.begin(), m.end());
        }());
        QCOMPARE(classifier->output().typeName, std::string("uint8"));
        const auto values = classifier->run(
            LocalAiImageDescriptionService::makeInput(LocalAiImageDescriptionService::resizeNearest(image, 8),
                "uint8"));
        QCOMPARE(values.size(), std::size_t(3));
        // With a scale of 1/255 and a zero point of 0, a raw 127 becomes about 0.498 and a raw 128
        // about 0.502, both within the margin.
        QVERIFY2(std::abs(values[0] - 0.5f) < 0.01f, qPrintable(QString::number(values[0])));
        // Green is 0 in both halves of the picture and the zero point is 0, so no rounding can
        // move this value.
        QCOMPARE(values[1], 0.0f);
        // So the confidence phrase is the moderate one, not the high one a raw 128 would give.
        install(TinyModels::averagePoolClassifier(Kind::UInt8), "person\ncar\ndog\n", "template");
        QVERIFY(describe({}, image).contains(QStringLiteral("The model confidence is moderate")));
    }

    void garbageModelFallsBack()
    {
        // The record is enabled and its file exists, yet the content is no model. The caller gets
        // no error but a text built on the event label, without a sentence on model confidence.
        // "Front_Door" is rewritten as "front door", whereas "Garden" keeps its capital in
        // labelsAndEventLabel().
        install(QByteArray(2048, '\x42'), "person\n", "template");
        QCOMPARE(describe(QStringLiteral("person"), TinyModels::image(Qt::gray), QStringLiteral("Front_Door")),
            QStringLiteral("the front door camera detected a person during the day. The person may be passing "
                           "through, approaching, or staying within the monitored area. This description is mainly "
                           "based on the event label and image characteristics; review the recording to confirm the "
                           "exact activity."));
    }

    void labelsAndEventLabel()
    {
        // The float model on pure green: green's output is 1, a high score.
        install(TinyModels::averagePoolClassifier(Kind::Float32), "person\ncar\ndog\n", "template");
        const QImage green = TinyModels::image(QColor(0, 255, 0));
        // Output 1 carries the label "car", which the text widens to "a vehicle".
        QVERIFY(describe({}, green).startsWith(QStringLiteral("the Garden camera detected a vehicle during the day")));
        // The event's label wins over the model's, while the model's score still picks the phrase.
        const QString withLabel = describe(QStringLiteral("Dog"), green);
        QVERIFY(withLabel.contains(QStringLiteral("detected a dog")));
        QVERIFY(withLabel.contains(QStringLiteral("The model confidence is high")));
        // Without labels the model's answer is "object #1", never used: the other-label row.
        install(TinyModels::averagePoolClassifier(Kind::Float32), {}, "template");
        // The labels file of the first install() is still in the folder. It is not used, because
        // the new record has no labelsPath.
        QVERIFY(describe({}, green).contains(QStringLiteral("detected activity or an object change")));
    }

    void failuresThatReachTheCaller()
    {
        // Nothing is installed yet, so there is neither a record nor a model file to discover.
        QCOMPARE(describe({}, TinyModels::image(Qt::red)),
            QStringLiteral("failed: Local AI model is not installed or enabled"));
        auto info = install(TinyModels::averagePoolClassifier(Kind::Float32), {}, "advanced");
        // Calls the service directly because describe() encodes a QImage as PNG and so can't send
        // bytes that fail to decode.
        const auto text = QCoro::waitFor(m_service->describeImageBytes({}, {}, "not an image at all", "zh"));
        QCOMPARE(text.error().message, QStringLiteral("Unable to decode image"));
        // The model file stays in place; switching off the record is enough to get the same
        // message as for a missing model.
        info.enabled = false;
        m_service->saveModelInfo(info);
        QCOMPARE(describe({}, TinyModels::image(Qt::red)),
            QStringLiteral("failed: Local AI model is not installed or enabled"));
    }

    void pickPrediction_data()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        QTest::addColumn<std::vector<float>>("values");
        QTest::addColumn<QString>("label");
        // Expected scores are widened from float, as in double(0.4f). That differs from the double
        // 0.4 by about 6e-9, which QCOMPARE on doubles would not let pass.
        QTest::addColumn<double>("score");
        // Together the rows fit a search that starts at index 0 and moves only to a strictly
        // greater value: the first of two equal values wins, and nothing compares greater than a
        // leading NaN. A winner that is not finite keeps its label but scores 0.
        QTest::newRow("ties: lower index") << std::vector<float> { 0.2f, 0.4f, 0.4f } << "b" << double(0.4f);
        QTest::newRow("infinite top: score 0") << std::vector<float> { 0.2f, inf, 0.1f } << "b" << 0.0;
        QTest::newRow("NaN never wins") << std::vector<float> { 0.1f, nan, 0.3f } << "c" << double(0.3f);
        QTest::newRow("NaN first stays") << std::vector<float> { nan, 0.9f, 0.1f } << "a" << 0.0;
        // One label more than outputs: the first names a background the model does not give.
        QTest::newRow("background line first") << std::vector<float> { 0.1f, 0.9f } << "c" << double(0.9f);
        // Index 4 has no name among three labels, so the label is made from the index itself.
        QTest::newRow("beyond the labels") << std::vector<float> { 0, 0, 0, 0, 0.5f } << "object #4" << 0.5;
        QTest::newRow("empty output") << std::vector<float> {} << "object" << 0.0;
    }
    void pickPrediction()
    {
        QFETCH(std::vector<float>, values);
        // Each row meets the same three labels, so the number of values decides the mapping. Two
        // values against three labels shift the index by one, and winner 1 becomes "c"; with three
        // values, index 1 is "b".
        const auto p = LocalAiImageDescriptionService::pickPrediction(values, { "a", "b", "c" });
        QTEST(p.label, "label");
        QTEST(p.score, "score");
    }

    void semanticLabel()
    {
        using S = LocalAiImageDescriptionService;
        // A score of 0.3 is the lowest at which the model's label is accepted, the limit itself
        // included; just below it the generic "object" is returned.
        QCOMPARE(S::bestSemanticLabel({}, { QStringLiteral("dog"), 0.29 }), QStringLiteral("object"));
        QCOMPARE(S::bestSemanticLabel({}, { QStringLiteral("dog"), 0.3 }), QStringLiteral("dog"));
        // An event label wins even over a score of 0.9, and it is trimmed and lower-cased on the
        // way.
        QCOMPARE(S::bestSemanticLabel(QStringLiteral(" Person "), { QStringLiteral("dog"), 0.9 }),
            QStringLiteral("person"));
        // A lone dash counts as no event label. A numbered label like the ones pickPrediction()
        // makes up is not passed on either, however high its score and whatever its letter case.
        QCOMPARE(S::bestSemanticLabel(QStringLiteral("-"), { QStringLiteral("Object #3"), 0.9 }),
            QStringLiteral("object"));
    }

    void inputAndScene()
    {
        // White and black reach both ends of each range. Being grey, they don't show the order of
        // the channels; dominantColourWins() does that.
        QImage img(2, 1, QImage::Format_RGB32);
        img.setPixelColor(0, 0, Qt::white);
        img.setPixelColor(1, 0, Qt::black);
        const auto floats = LocalAiImageDescriptionService::makeInput(img, "float32");
        QCOMPARE(floats, (std::vector<float> { 1, 1, 1, -1, -1, -1 }));
        const auto ints = LocalAiImageDescriptionService::makeInput(img, "uint8");
        QCOMPARE(ints, (std::vector<float> { 255, 255, 255, 0, 0, 0 }));

        const auto black = LocalAiImageDescriptionService::analyzeScene(TinyModels::image(Qt::black));
        QVERIFY(black.dim && !black.bright && !black.highContrast);
        // The average brightness lies midway, so the picture is neither dim nor bright, while the
        // spread between its pixels is as wide as it can be.
        const auto half =
            LocalAiImageDescriptionService::analyzeScene(TinyModels::image(Qt::white, 64, 64, Qt::black, 0.5));
        QVERIFY(half.highContrast && !half.dim && !half.bright);
        const auto white = LocalAiImageDescriptionService::analyzeScene(TinyModels::image(Qt::white));
        QVERIFY(white.bright && !white.dim);
    }

    void labelsFile()
    {
        const QString path = QDir(m_dir).filePath(QStringLiteral("l.txt"));
        // One file holds the awkward cases: blank lines are dropped, a leading index goes together
        // with the spaces around it, inner spaces stay, and a lone carriage return ends a line. A
        // line with nothing but a number is kept as a label.
        QVERIFY(TinyModels::write(path, "0 background\r\n\r\n  12   traffic light \r7\nred\n"));
        QCOMPARE(LocalAiImageDescriptionService::readLabels(path),
            QStringList({ "background", "traffic light", "7", "red" }));
        // A missing file gives an empty list, not an error, which is the same result as having no
        // labels.
        QCOMPARE(LocalAiImageDescriptionService::readLabels(QDir(m_dir).filePath(QStringLiteral("none.txt"))),
            QStringList());
    }
};

// A core application is enough here, as QImage works without a window system.
QTEST_GUILESS_MAIN(TestLocalAiInference)
#include "tst_localaiinference.moc"
