/*
 * Checks that the model record in the preferences and the files in the model folder stay in step
 * through discovery, import, download, copying and deletion. For each test, init() makes a new
 * world with a scripted file picker and a data folder of its own. A test then places files and
 * records directly, awaits a service call, and reads the preferences and the disk to see what the
 * call left behind. The picker's answer has to be set before an import that should find a file,
 * and the fake server has to be listening before a download.
 */
#include "classifier.h"
#include "localaiimagedescriptionservice.h"
#include "platformservices.h"
#include "preferences.h"
#include "testworld.h"
#include "tinymodels.h"
#include "waits.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QtTest>

namespace
{
/// The desktop's file dialog, answered by the test.
class ScriptedPicker : public FilePickerService
{
public:
    // Stays in force for each later pickFile() until a test changes it. The tests use both nullopt
    // and an empty string for a dialog closed without a choice.
    std::optional<QString> answer;
    // Ignores its arguments, so a file of the wrong type gets through to the service's own check
    // instead of being held back by a filter.
    QCoro::Task<std::optional<QString>> pickFile(QString, QStringList) override
    {
        // A copy: co_return of a member may move from it.
        std::optional<QString> copy = answer;
        co_return copy;
    }
};

// Taken from the service's own constant, so the tests look at the same preference that the service
// writes.
const QString kKey = QString::fromLatin1(LocalAiImageDescriptionService::kRecordKey);

// A file that can't be opened looks like an empty one here, so the callers compare the result with
// content that is known not to be empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The model record, the model folder and the descriptions, on real files and preferences; the
// downloads from the fake server on loopback.
class TestLocalAiService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> m_world;
    // The platform services own the picker; this pointer only lets a test change the answer
    // afterwards.
    ScriptedPicker *m_picker = nullptr;
    LocalAiImageDescriptionService *m_service = nullptr;
    QString m_dir;

    Preferences *prefs() { return m_world->services().preferences(); }
    QString inDir(const QString &name) const { return QDir(m_dir).filePath(name); }
    // Writes past the service, which lets a test plant records the service has not checked, such
    // as one that names a missing file.
    void store(const QString &key, const LocalAiModelInfo &info) { prefs()->setValue(key, info.toJsonText()); }
    // Parses what the preferences hold at this moment, so it shows what was really saved and not
    // just what a call returned.
    std::optional<LocalAiModelInfo> stored(const QString &key)
    {
        return LocalAiModelInfo::fromJsonText(prefs()->value(key).toString());
    }
    // The size of 300 and the mode "template" differ from the 224 and "advanced" that discovery
    // fills in. A test can therefore tell a record that was kept from one that was rebuilt.
    static LocalAiModelInfo record(const QString &path, const QString &name = QStringLiteral("Old"))
    {
        LocalAiModelInfo info;
        info.name = name;
        info.modelPath = path;
        info.inputSize = 300;
        info.mode = QStringLiteral("template");
        return info;
    }
    // The time is set after the write, since writing would move it to the present, and
    // setFileTime() needs an open file. A failed QVERIFY leaves only this helper; the calling test
    // goes on, already marked as failed.
    static void touch(const QString &path, const QDateTime &modified, const QByteArray &bytes = "x")
    {
        QVERIFY(TinyModels::write(path, bytes));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // Waits in a local event loop, so sockets and timers on this thread go on working while the
    // task is pending.
    template<typename T>
    T await(QCoro::Task<T> &&task)
    {
        return QCoro::waitFor(std::move(task));
    }

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<TestWorld>();
        auto platform = std::make_shared<PlatformServices>();
        auto picker = std::make_unique<ScriptedPicker>();
        // The pointer must be taken before the move below, which leaves the unique_ptr empty.
        m_picker = picker.get();
        platform->add(std::move(picker));
        m_world->services().setPlatformServices(platform);
        m_service = LocalAiImageDescriptionService::of(&m_world->services());
        m_service->setDataDirectory(m_world->dir.path());
        m_dir = m_service->modelDirectory();
        QVERIFY(QDir().mkpath(m_dir));
    }
    void cleanup() { m_world.reset(); }

    void staleRecordGivesWayToDiscovery()
    {
        // The stored record names a file that was never created, so it can't be used and the
        // folder is searched instead.
        store(kKey, record(inDir(QStringLiteral("gone.tflite"))));
        const QDateTime older = QDateTime::currentDateTime().addDays(-2);
        touch(inDir(QStringLiteral("old_one.tflite")), older);
        // One day old against two: discovery takes the model changed last, so the times must
        // differ clearly.
        touch(inDir(QStringLiteral("Yard_Model.TFLITE")), older.addDays(1));
        touch(inDir(QStringLiteral("notes.txt")), older);
        // The labels file is matched to the model by name, regardless of letter case. The
        // unrelated notes.txt must not be taken for it.
        touch(inDir(QStringLiteral("yard_model_labels.txt")), older);
        const auto info = m_service->loadModelInfo();
        QVERIFY(info);
        // The name comes from the file name, with the underscore turned into a space and the
        // extension removed.
        QCOMPARE(info->name, QStringLiteral("Yard Model"));
        QCOMPARE(info->modelPath, inDir(QStringLiteral("Yard_Model.TFLITE")));
        QCOMPARE(info->labelsPath, std::optional<QString>(inDir(QStringLiteral("yard_model_labels.txt"))));
        // The stale record had 300 and "template". None of that is carried over, as the found
        // model may have nothing to do with it.
        QCOMPARE(info->inputSize, 224);
        QVERIFY(info->enabled);
        QCOMPARE(info->mode, QStringLiteral("advanced"));
        QCOMPARE(stored(kKey), info); // replaces the stale record
        QVERIFY(m_service->hasEnabledVisionModel()); // upper-case extension counts
    }

    void staleRecordWithNothingToFindStaysAndIsNotUsable()
    {
        const auto stale = record(inDir(QStringLiteral("gone.tflite")));
        store(kKey, stale);
        store(QStringLiteral("local_ai.image_model"), record(inDir(QStringLiteral("also_gone.tflite"))));
        // With no usable file anywhere, the main record comes back unchanged. A returned record is
        // therefore no proof that its file exists; hasEnabledVisionModel() has to be asked for
        // that.
        QCOMPARE(m_service->loadModelInfo(), stale);
        QVERIFY(!m_service->hasEnabledVisionModel());
    }

    void legacyRecordIsPromotedAndKept()
    {
        const QString path = inDir(QStringLiteral("legacy.tflite"));
        touch(path, QDateTime::currentDateTime());
        const auto legacy = record(path, QStringLiteral("Legacy"));
        store(QStringLiteral("local_ai.vision_model"), legacy);
        // Equality with the whole record rules out discovery, which would have found the same file
        // but filled in 224 and "advanced".
        QCOMPARE(m_service->loadModelInfo(), legacy);
        QCOMPARE(stored(kKey), legacy);
        // Promotion copies the record to the main key and leaves the old entry as it was.
        QCOMPARE(stored(QStringLiteral("local_ai.vision_model")), legacy);
    }

    void modeEnabledAndLabelsNeedAModel()
    {
        // With no record to change, both setters do nothing; they must not create a record that
        // names no model.
        m_service->setMode(QStringLiteral("template"));
        m_service->setEnabled(false);
        QVERIFY(!prefs()->value(kKey).isValid());
        // The picker has no answer either, yet the error is about the missing model, so that
        // condition is reported ahead of the missing choice.
        const auto labels = await(m_service->importLabels());
        QVERIFY(!labels);
        QCOMPARE(LocalAiImageDescriptionService::displayText(labels.error()),
            QStringLiteral("Exception: Please import or download a model first"));

        const QString path = inDir(QStringLiteral("m.tflite"));
        touch(path, QDateTime::currentDateTime());
        store(kKey, record(path));
        // Modes are compared with exact case. "Template" is not recognised and becomes "advanced",
        // even though the record held a valid mode before.
        m_service->setMode(QStringLiteral("Template"));
        QCOMPARE(stored(kKey)->mode, QStringLiteral("advanced"));
        m_service->setMode(QStringLiteral("template"));
        // Switching off changes only the enabled flag, so the mode set just before must survive
        // it.
        m_service->setEnabled(false);
        QCOMPARE(stored(kKey)->mode, QStringLiteral("template"));
        QVERIFY(!stored(kKey)->enabled);
        // The file exists this time, so the flag alone makes the model unusable.
        QVERIFY(!m_service->hasEnabledVisionModel());
    }

    void importChecksTheChoiceAndTheFile()
    {
        // Returns an empty string on success, so an import that should have been refused fails the
        // comparison too.
        const auto failure = [this](const std::optional<QString> &answer) {
            m_picker->answer = answer;
            const auto result = QCoro::waitFor(m_service->importModel(224, QStringLiteral("Yard")));
            return result ? QString() : LocalAiImageDescriptionService::displayText(result.error());
        };
        QCOMPARE(failure(std::nullopt), QStringLiteral("Exception: No model selected"));
        const QString outside = QDir(m_world->dir.path()).filePath(QStringLiteral("picked"));
        QVERIFY(QDir().mkpath(outside));
        // The content is a real model, so only the extension can be the reason for the refusal.
        const QString text = QDir(outside).filePath(QStringLiteral("model.bin"));
        QVERIFY(TinyModels::write(text, TinyModels::averagePoolClassifier(TinyModels::Kind::Float32)));
        QCOMPARE(failure(text), QStringLiteral("Exception: Please select a .tflite model file"));
        // The reverse case: the extension is right and the content is not, so the file itself has
        // to be examined.
        const QString garbage = QDir(outside).filePath(QStringLiteral("garbage.tflite"));
        QVERIFY(TinyModels::write(garbage, QByteArray(4096, 'g')));
        QCOMPARE(failure(garbage), QStringLiteral("Exception: The file is not a TensorFlow Lite model"));
        // After three refusals there must be neither a record nor a file under the name the import
        // would have used.
        QVERIFY(!prefs()->value(kKey).isValid());
        QVERIFY(!QFileInfo::exists(inDir(QStringLiteral("yard.tflite"))));

        // A real model, with an upper-case extension and a name of no safe letters.
        const QString model = QDir(outside).filePath(QStringLiteral("MODEL.TFLITE"));
        const QByteArray bytes = TinyModels::averagePoolClassifier(TinyModels::Kind::UInt8);
        QVERIFY(TinyModels::write(model, bytes));
        m_picker->answer = model;
        // The display name is trimmed but keeps its characters. The file name can use none of them
        // and falls back to "image_model", with the extension in lower case.
        const auto imported = await(m_service->importModel(300, u"  本机模型 "_qs));
        QVERIFY(imported);
        QCOMPARE(imported->name, u"本机模型"_qs);
        QCOMPARE(imported->modelPath, inDir(QStringLiteral("image_model.tflite")));
        QCOMPARE(imported->inputSize, 300);
        QCOMPARE(readAll(imported->modelPath), bytes);
        QCOMPARE(stored(kKey), *imported);

        // Labels: only .txt, stored beside the model under the same fallback name.
        m_picker->answer = model;
        const auto wrong = await(m_service->importLabels());
        QCOMPARE(LocalAiImageDescriptionService::displayText(wrong.error()),
            QStringLiteral("Exception: Please select a .txt labels file"));
        // An empty path is treated as a closed dialog, not as a file with the wrong extension.
        m_picker->answer = QString();
        QCOMPARE(LocalAiImageDescriptionService::displayText(await(m_service->importLabels()).error()),
            QStringLiteral("Exception: No labels selected"));
        const QString labels = QDir(outside).filePath(QStringLiteral("Labels.TXT"));
        QVERIFY(TinyModels::write(labels, "red\ngreen\nblue\n"));
        m_picker->answer = labels;
        const auto withLabels = await(m_service->importLabels());
        QVERIFY(withLabels);
        // The labels file is named after the stored model, not after the chosen "Labels.TXT", and
        // the upper-case extension is accepted.
        QCOMPARE(withLabels->labelsPath, std::optional<QString>(inDir(QStringLiteral("image_model_labels.txt"))));
        // Importing labels extends the existing record; the size chosen with the model has to
        // stay.
        QCOMPARE(withLabels->inputSize, 300);
    }

    // The app's files live in its data folder; the models an earlier version kept in the user's
    // documents are copied over once and left there.
    void olderModelsInTheDocumentsAreCopiedOnce()
    {
        {
            // This world's service gets no data directory, so the default locations show. The
            // block ends its life before the main part starts on m_service.
            TestWorld world;
            auto *service = LocalAiImageDescriptionService::of(&world.services());
            const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            QVERIFY(!data.isEmpty());
            QCOMPARE(service->modelDirectory(), QDir(data).filePath("local_ai_models"));
            const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            QVERIFY(!service->modelDirectory().startsWith(documents + "/"));
            // Looking makes no folder.
            QVERIFY(!service->loadModelInfo());
            QVERIFY(!QFileInfo::exists(service->modelDirectory()));
        }
        const QString documents = QDir(m_world->dir.path()).filePath("Documents");
        m_service->setDocumentsDirectory(documents);
        const QString olderDir = m_service->olderModelDirectory();
        QCOMPARE(olderDir, QDir(documents).filePath("local_ai_models"));
        QVERIFY(QDir().mkpath(olderDir));
        const QString olderModel = QDir(olderDir).filePath("yard.tflite");
        const QString olderLabels = QDir(olderDir).filePath("yard_labels.txt");
        // A few letters stand in for the model, which works because copying, unlike importModel(),
        // doesn't check the content.
        touch(olderModel, QDateTime::currentDateTime(), "model");
        touch(olderLabels, QDateTime::currentDateTime(), "person");
        auto info = record(olderModel, "Yard");
        info.labelsPath = olderLabels;
        // The record still names the older paths, so loading has to copy the files and also
        // rewrite both paths.
        store(kKey, info);

        const auto loaded = m_service->loadModelInfo();
        QVERIFY(loaded);
        QCOMPARE(loaded->modelPath, inDir("yard.tflite"));
        QCOMPARE(loaded->labelsPath, std::optional<QString>(inDir("yard_labels.txt")));
        QCOMPARE(readAll(loaded->modelPath), QByteArray("model"));
        QCOMPARE(readAll(*loaded->labelsPath), QByteArray("person"));
        // The rewritten record must be saved, or the preferences would go on pointing at the
        // documents folder.
        QCOMPARE(stored(kKey), loaded);
        QVERIFY(QFileInfo::exists(olderModel));
        QVERIFY(QFileInfo::exists(olderLabels));

        // Deleted in the app, the copies go; the user's files stay and are not copied again.
        QVERIFY(m_service->deleteModel());
        QVERIFY(!QFileInfo::exists(inDir("yard.tflite")));
        QVERIFY(QFileInfo::exists(olderModel));
        // Record and copies are gone while the older files are still there; loading must not turn
        // to them again.
        QVERIFY(!m_service->loadModelInfo());
        QVERIFY(!QFileInfo::exists(inDir("yard.tflite")));
    }

    void deleteTouchesOnlyTheModelFolder()
    {
        const QString model = inDir(QStringLiteral("current.tflite"));
        touch(model, QDateTime::currentDateTime());
        const QString outside = QDir(m_world->dir.path()).filePath(QStringLiteral("keep_labels.txt"));
        touch(outside, QDateTime::currentDateTime());
        const QString older = inDir(QStringLiteral("older.tflite"));
        touch(older, QDateTime::currentDateTime().addDays(-3));
        auto info = record(model);
        // The labels path leads out of the model folder, so deletion has to look at where a file
        // lies and not only at whether the record names it.
        info.labelsPath = outside;
        store(kKey, info);
        // Removes the record and the model file it names. Other models in the folder are left,
        // which is why discovery can find one afterwards.
        QVERIFY(m_service->deleteModel());
        QVERIFY(!QFileInfo::exists(model));
        QVERIFY(QFileInfo::exists(outside)); // named by the record, but not ours
        QVERIFY(!prefs()->value(kKey).isValid());
        // The older file left in the folder is the model from now on.
        QCOMPARE(m_service->loadModelInfo()->modelPath, older);
    }

    void download_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("with Content-Length") << "length";
        QTest::newRow("without Content-Length") << "close";
        QTest::newRow("through a redirect") << "redirect";
    }
    void download()
    {
        QFETCH(QString, mode);
        FakeFrigateServer &server = m_world->server;
        QVERIFY(server.listen());
        const QByteArray model = TinyModels::averagePoolClassifier(TinyModels::Kind::Float32);
        server.script("GET",
            QStringLiteral("/files/model.tflite"),
            FakeResponse::bytes(model, "application/octet-stream"));
        // The Location is a bare path, so the client has to resolve it against the address it
        // asked for.
        server.script("GET",
            QStringLiteral("/files/moved.tflite"),
            FakeResponse::text("", 302).withHeader("Location", "/files/model.tflite"));
        server.streamRoute("GET",
            QStringLiteral("/files/unsized.tflite"),
            [model](const FakeRequest &, QTcpSocket *socket) {
                // Without a Content-Length the body ends where the connection closes, so the total
                // can't be known in advance.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
                socket->write(model);
                // disconnectFromHost() waits until the pending bytes are written, so the model
                // arrives whole.
                socket->disconnectFromHost();
            });
        server.script("GET", QStringLiteral("/files/labels.txt"), FakeResponse::text("0 red\n1 green\n2 blue\n"));
        const QString path = mode == QLatin1String("length") ? QStringLiteral("/files/model.tflite")
            : mode == QLatin1String("close")                 ? QStringLiteral("/files/unsized.tflite")
                                                             : QStringLiteral("/files/moved.tflite");
        QList<QPair<qint64, qint64>> reports;
        // A named std::function: GCC 12 mishandles a lambda converted in a coroutine's arguments.
        const LocalAiImageDescriptionService::Progress progress = [&reports](qint64 received, qint64 total) {
            reports.append({ received, total });
        };
        // The labels address comes before the model address, and both have the same type here, so
        // swapping them would still compile.
        const auto result = await(m_service->downloadModel(0,
            m_world->url(QStringLiteral("/files/labels.txt")),
            m_world->url(path),
            QStringLiteral("Yard AI"),
            progress));
        QVERIFY2(result, qPrintable(result ? QString() : result.error().message));
        // The file is named after the given name, not the address: "Yard AI" becomes
        // yard_ai.tflite in each of the three rows.
        QCOMPARE(result->modelPath, inDir(QStringLiteral("yard_ai.tflite")));
        QCOMPARE(readAll(result->modelPath), model);
        QCOMPARE(readAll(*result->labelsPath), QByteArray("0 red\n1 green\n2 blue\n"));
        QCOMPARE(LocalAiImageDescriptionService::readLabels(*result->labelsPath),
            QStringList({ "red", "green", "blue" }));
        // Zero is stored as given, and usableInputSize() turns it into 224 when the size is
        // needed. Code that sizes a picture should use the latter.
        QCOMPARE(result->inputSize, 0);
        QCOMPARE(result->usableInputSize(), 224);
        QCOMPARE(stored(kKey), *result);
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.last().first, qint64(model.size()));
        // An unknown total is reported as -1. After a redirect, the total is that of the final
        // file.
        QCOMPARE(reports.last().second, mode == QLatin1String("close") ? qint64(-1) : qint64(model.size()));
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void failedDownloadKeepsThePreviousModel()
    {
        FakeFrigateServer &server = m_world->server;
        QVERIFY(server.listen());
        // Each failing download below uses the name "Yard AI" and so aims at this very file.
        // Writing to it before the new data is complete and checked would destroy the working
        // model.
        const QString target = inDir(QStringLiteral("yard_ai.tflite"));
        const QByteArray previous = TinyModels::averagePoolClassifier(TinyModels::Kind::UInt8);
        QVERIFY(TinyModels::write(target, previous));
        store(kKey, record(target, QStringLiteral("Yard AI")));
        server.script("GET", QStringLiteral("/files/missing.tflite"), FakeResponse::text("nope", 404));
        server.script("GET", QStringLiteral("/files/page.tflite"), FakeResponse::html("<html>login</html>"));
        server.streamRoute("GET",
            QStringLiteral("/files/cut.tflite"),
            [previous](const FakeRequest &, QTcpSocket *socket) {
                // Promises 100000 bytes, sends at most 100 and closes. The part that arrives
                // begins like a real model, so looking at the start of the file is not enough to
                // reject it.
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
                socket->write(previous.left(100));
                socket->disconnectFromHost();
            });
        const QStringList paths { QStringLiteral("/files/missing.tflite"),
            QStringLiteral("/files/page.tflite"),
            QStringLiteral("/files/cut.tflite") };
        for (const QString &path : paths) {
            // An empty callback is allowed, so downloadModel() has to test it before calling.
            const LocalAiImageDescriptionService::Progress none;
            const auto result =
                await(m_service->downloadModel(224, std::nullopt, m_world->url(path), QStringLiteral("Yard AI"), none));
            QVERIFY2(!result, qPrintable(path));
            QCOMPARE(readAll(target), previous);
            // The mode is the one record() set, which shows that the stored record was not
            // replaced either.
            QCOMPARE(stored(kKey)->mode, QStringLiteral("template"));
        }
        // Comparing the whole listing also catches partial files left by any of the three
        // attempts.
        QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("yard_ai.tflite") });
        const LocalAiImageDescriptionService::Progress none;
        // An address made only of spaces counts as empty and is refused with a message of its own.
        const auto empty = await(m_service->downloadModel(224, std::nullopt, QStringLiteral("  "), {}, none));
        QCOMPARE(LocalAiImageDescriptionService::displayText(empty.error()),
            QStringLiteral("Exception: Model URL is empty"));
    }
};

QTEST_GUILESS_MAIN(TestLocalAiService)
#include "tst_localaiservice.moc"
