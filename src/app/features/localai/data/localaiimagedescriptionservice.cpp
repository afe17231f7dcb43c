/*
 * Manages one on-device image model with its labels and settings record, and turns an image into a
 * sentence about what it shows. Models and labels come from a picked file or a download, are
 * written to a temporary file and renamed into place, and then the record is saved in the
 * preferences. loadModelInfo() is the common way to that record and may update or recreate it.
 * describeImageBytes() decodes and classifies on a worker, then words the result. The import and
 * describe coroutines hold a QPointer to the service and check it after waiting.
 */
#include "localaiimagedescriptionservice.h"

#include "appservices.h"
#include "classifier.h"
#include "classifierloader.h"
#include "log.h"
#include "medianetwork.h"
#include "platformservices.h"
#include "preferences.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtConcurrent>

#include <cmath>
#include <cstdio>

namespace
{
const QString kModelFolder = QStringLiteral("local_ai_models");

ApiError raised(const char *message)
{
    return ApiError::apiException(QString::fromLatin1(message));
}

// A failed transfer reads as the HTTP client put it, without the prefix of the service's own.
ApiError transferError(const QString &message)
{
    // displayText() adds its prefix to the ApiException kind only, so the Connection kind keeps
    // this message bare.
    ApiError error;
    error.kind = ApiError::Kind::Connection;
    error.message = message;
    return error;
}

// A name with no letter the file system rules allow (a Chinese name, say) gets a name of its own
// rather than the bare extension, which every such name would share.
QString storedFileStem(const QString &safe)
{
    return safe.isEmpty() ? QStringLiteral("image_model") : safe;
}

// Both paths must be on one file system, because rename() does not copy. The temporary files are
// therefore created in the target's own folder.
bool replaceWith(const QString &from, const QString &to)
{
    // rename(2) replaces the target in one step, so the old file stays until the new one is whole.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

/// The values the model gives per image, 0 when its file cannot tell.
std::size_t modelOutputCount(const QString &path)
{
    // The file is mapped instead of read, so a large model is not copied into memory just to count
    // its outputs.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(inference::kMaxModelBytes))
        return 0;
    uchar *data = file.map(0, file.size());
    if (!data)
        return 0;
    const std::size_t count = inference::outputCount(data, static_cast<std::size_t>(file.size()));
    file.unmap(data);
    return count;
}

// Needs a file already open for reading and returns an empty text when no problem was found.
// Mapping does not move the read position, so importModel() can read the file from its start
// afterwards.
QString checkModelFile(QFile &file)
{
    if (file.size() > static_cast<qint64>(inference::kMaxModelBytes))
        return QStringLiteral("The model file is larger than %1 MB")
            .arg(inference::kMaxModelBytes / (1024ULL * 1024ULL));
    uchar *data = file.map(0, file.size());
    if (!data)
        return QStringLiteral("The model file cannot be read");
    const std::string problem = inference::checkModel(data, static_cast<std::size_t>(file.size()));
    file.unmap(data);
    return QString::fromStdString(problem);
}

// What the worker hands back: the decoded image's measurements and the classifier's answer.
struct WorkerOutcome {
    // False means that the bytes were no readable image. A classifier failure leaves it true and
    // fills classifierError instead.
    bool decoded = false;
    LocalAiPrediction prediction;
    LocalAiSceneInfo scene;
    QString classifierError;
};

// Runs on a worker thread and calls only static methods of the service, so it needs no living
// service object.
WorkerOutcome describeOnWorker(const LocalAiModelInfo &info, const QByteArray &bytes)
{
    WorkerOutcome outcome;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // EXIF orientation
    const QImage image = reader.read();
    if (image.isNull())
        return outcome;
    outcome.decoded = true;
    try {
        const QStringList labels = LocalAiImageDescriptionService::readLabels(info.labelsPath.value_or(QString()));
        outcome.prediction = LocalAiImageDescriptionService::runClassifier(info, image, labels);
    } catch (const std::exception &e) {
        // The failure is kept as text and the scene is still measured below, so a model that
        // cannot run does not stop the description.
        outcome.prediction = {};
        outcome.classifierError = QString::fromUtf8(e.what());
    }
    outcome.scene = LocalAiImageDescriptionService::analyzeScene(image);
    return outcome;
}
} // namespace

LocalAiImageDescriptionService::LocalAiImageDescriptionService(AppServices *services)
    : QObject(services)
    , m_services(services)
{
}

LocalAiImageDescriptionService *LocalAiImageDescriptionService::of(AppServices *services)
{
    Q_ASSERT(services);
    return services->registrar<LocalAiImageDescriptionService>();
}

// The order counts: loadModelInfo() takes the first of these records whose model file exists.
const QStringList &LocalAiImageDescriptionService::legacyKeys()
{
    static const QStringList keys { QStringLiteral("local_ai_model_info"),
        QStringLiteral("local_ai.vision_model"),
        QStringLiteral("local_ai.image_model") };
    return keys;
}

// Null without services, so callers have to check the result.
Preferences *LocalAiImageDescriptionService::preferences() const
{
    return m_services ? m_services->preferences() : nullptr;
}

// A folder set in m_data takes the place of the platform's data folder.
QString LocalAiImageDescriptionService::modelDirectory() const
{
    const QString data = m_data.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : m_data;
    return QDir(data).filePath(kModelFolder);
}

// Empty when the platform names no documents folder; the callers read that as nothing to carry
// over.
QString LocalAiImageDescriptionService::olderModelDirectory() const
{
    const QString documents =
        m_documents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : m_documents;
    return documents.isEmpty() ? QString() : QDir(documents).filePath(kModelFolder);
}

// Brings model and label files from the documents folder into the app's own folder, once. The flag
// is also set when there was nothing to copy, so later calls end at the first test.
void LocalAiImageDescriptionService::carryOverOlderFolder()
{
    Preferences *prefs = preferences();
    if (!prefs || prefs->value(QString::fromLatin1(kCarriedOverKey)).toBool())
        return;
    const QString older = olderModelDirectory();
    const QDir from(older);
    // An empty path must be ruled out by itself, since a QDir made from one means the current
    // directory. The canonical paths tell when both names lead to the same folder, where copying
    // would be pointless.
    if (!older.isEmpty() && from.exists()
        && QFileInfo(older).canonicalFilePath() != QFileInfo(modelDirectory()).canonicalFilePath()) {
        // Copies: the files in the documents folder are the user's to keep or delete.
        const QFileInfoList files = from.entryInfoList({ QStringLiteral("*.tflite"), QStringLiteral("*.txt") },
            QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        bool copiedAll = true;
        for (const QFileInfo &file : files) {
            if (file.isSymLink())
                continue;
            // The model folder is created only now, when there is a file to put into it.
            const QString target = QDir(ensureModelDirectory()).filePath(file.fileName());
            // A file already there wins over the older one. This also lets a repeated run pass
            // over what an earlier run copied.
            if (QFileInfo::exists(target))
                continue;
            if (!QFile::copy(file.filePath(), target)) {
                Log::w(lcFiles, QStringLiteral("Cannot copy the model file %1").arg(file.fileName()));
                copiedAll = false;
            }
        }
        // A copy that failed (a full disk) is tried again at the next start.
        if (!copiedAll)
            return;
    }
    prefs->setValue(QString::fromLatin1(kCarriedOverKey), true);
}

// Points a record at the copies in the model folder. A path to "cats.tflite" in the older folder
// becomes the path of "cats.tflite" in the model folder if that copy exists; otherwise it stays as
// it was.
LocalAiModelInfo LocalAiImageDescriptionService::relocated(LocalAiModelInfo info) const
{
    // Empty when the older folder does not exist, and then no path can lie in it.
    const QString older = QFileInfo(olderModelDirectory()).canonicalFilePath();
    if (older.isEmpty())
        return info;
    const auto moved = [&](const QString &path) {
        const QFileInfo file(path);
        // Only the file's direct parent is compared, so a file in a subfolder of the older folder
        // keeps its path.
        if (path.isEmpty() || QFileInfo(file.canonicalPath()).canonicalFilePath() != older)
            return path;
        const QString copy = QDir(modelDirectory()).filePath(file.fileName());
        return QFileInfo::exists(copy) ? copy : path;
    };
    info.modelPath = moved(info.modelPath);
    if (info.labelsPath)
        info.labelsPath = moved(*info.labelsPath);
    return info;
}

// The path is returned even when the folder could not be made; the write that follows then fails
// and reports it.
QString LocalAiImageDescriptionService::ensureModelDirectory() const
{
    QString dir = modelDirectory();
    QDir().mkpath(dir);
    return dir;
}

std::optional<LocalAiModelInfo> LocalAiImageDescriptionService::readRecord(const QString &key) const
{
    Preferences *prefs = preferences();
    if (!prefs)
        return std::nullopt;
    const QVariant stored = prefs->value(key);
    if (!stored.isValid() || !stored.canConvert<QString>())
        return std::nullopt;
    return LocalAiModelInfo::fromJsonText(stored.toString());
}

bool LocalAiImageDescriptionService::saveModelInfo(const LocalAiModelInfo &info)
{
    Preferences *prefs = preferences();
    return prefs && prefs->setValue(QString::fromLatin1(kRecordKey), info.toJsonText());
}

// Builds a record from the files alone: the most recently modified .tflite file, with a .txt file
// that seems to belong to it. Without a model file there is no record.
std::optional<LocalAiModelInfo> LocalAiImageDescriptionService::discoverInstalledModel() const
{
    // Looking makes no folder.
    const QDir dir(modelDirectory());
    if (!dir.exists())
        return std::nullopt;
    // Listing order: the platform's (unsorted), as the directory gives it.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::optional<QFileInfo> model;
    for (const QFileInfo &file : files) {
        if (!file.filePath().toLower().endsWith(QLatin1String(".tflite")))
            continue;
        // With equal times the file listed first stays chosen.
        if (!model || file.lastModified() > model->lastModified())
            model = file;
    }
    if (!model)
        return std::nullopt;
    // The lower-case name without its extension: "Cats_V2.tflite" gives "cats_v2", which is found
    // in "cats_v2_labels.txt".
    const QString stem = model->completeBaseName().isEmpty() && model->fileName().startsWith(QLatin1Char('.'))
        ? QString()
        : model->fileName().left(model->fileName().lastIndexOf(QLatin1Char('.'))).toLower();
    std::optional<QString> labels;
    for (const QFileInfo &file : files) {
        if (!file.filePath().toLower().endsWith(QLatin1String(".txt")))
            continue;
        const QString name = file.fileName().toLower();
        const QString base = name.left(name.lastIndexOf(QLatin1Char('.')));
        // Either the model's stem or the word "label" is enough, and the first match in listing
        // order ends the search.
        if (base.contains(stem) || base.contains(QLatin1String("label"))) {
            labels = file.filePath();
            break;
        }
    }
    LocalAiModelInfo info;
    const QString fileName = model->fileName();
    // The file name serves as the shown name, so "cats_v2.tflite" reads "cats v2".
    info.name = fileName.left(fileName.lastIndexOf(QLatin1Char('.'))).replace(QLatin1Char('_'), QLatin1Char(' '));
    info.modelPath = model->filePath();
    info.labelsPath = labels;
    info.inputSize = LocalAiModelInfo::kDefaultInputSize;
    info.enabled = true;
    info.mode = QStringLiteral("advanced");
    info.installedAt = model->lastModified();
    return info;
}

// Tries the current record, then the legacy records, then the folder itself. What a fallback finds
// is saved under the current key, so the next call can stop at the first step.
std::optional<LocalAiModelInfo> LocalAiImageDescriptionService::loadModelInfo()
{
    // This must come before relocated(), which moves a path only to a copy that already exists.
    carryOverOlderFolder();
    auto stored = readRecord(QString::fromLatin1(kRecordKey));
    if (stored && stored->exists()) {
        // Written back only when a path really changed, so an ordinary call does not write the
        // record.
        if (const LocalAiModelInfo moved = relocated(*stored); !(moved == *stored)) {
            saveModelInfo(moved);
            return moved;
        }
        return stored;
    }
    for (const QString &key : legacyKeys()) {
        auto legacy = readRecord(key);
        if (legacy && legacy->exists()) {
            const LocalAiModelInfo moved = relocated(*legacy);
            saveModelInfo(moved);
            return moved;
        }
    }
    if (auto found = discoverInstalledModel()) {
        saveModelInfo(*found);
        return found;
    }
    // Reached with a record whose model file is gone, or with none at all. A caller that needs the
    // file must therefore ask exists() itself.
    return stored;
}

bool LocalAiImageDescriptionService::hasEnabledVisionModel()
{
    const auto info = loadModelInfo();
    return info && info->enabled && info->exists() && info->modelPath.toLower().endsWith(QLatin1String(".tflite"));
}

QString LocalAiImageDescriptionService::storedName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QString::fromLatin1(LocalAiModelInfo::kDefaultName) : trimmed;
}

// An empty path stands for a cancelled dialog and for one that failed; an error is returned only
// when the services or the picker are missing.
QCoro::Task<ApiResult<QString>> LocalAiImageDescriptionService::pickFile(QString title)
{
    if (!m_services)
        co_return ApiError::apiException(QStringLiteral("No services"));
    const auto picker = m_services->platformServices()->get<FilePickerService>();
    if (!picker)
        co_return picker.error();
    // No filter is given, so importModel() and importLabels() check the extension of the answer
    // themselves.
    const QStringList noFilter;
    const auto path = co_await (*picker)->pickFile(title, noFilter);
    co_return path.value_or(QString());
}

// Readers of the target see either the old file or the complete new one, never a part.
ApiStatus LocalAiImageDescriptionService::replaceFile(const QString &target, const QByteArray &bytes)
{
    QTemporaryFile temp(QFileInfo(target).dir().filePath(QStringLiteral(".incoming-XXXXXX")));
    // A short write counts as a failure, and flush() brings out errors of data still buffered. On
    // this return the temporary file removes itself and the target is untouched.
    if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush())
        return ApiError::apiException(QStringLiteral("Cannot write %1").arg(QFileInfo(target).fileName()));
    temp.close();
    if (!replaceWith(temp.fileName(), target))
        return ApiError::apiException(QStringLiteral("Cannot write %1").arg(QFileInfo(target).fileName()));
    temp.setAutoRemove(false); // it has become the target
    return Done {};
}

// Checks the picked file before anything is written. An import whose name leads to the same file
// name replaces that earlier model file.
QCoro::Task<ApiResult<LocalAiModelInfo>> LocalAiImageDescriptionService::importModel(int inputSize, QString name)
{
    QPointer<LocalAiImageDescriptionService> self(this);
    // A named title: GCC 12 may destroy a temporary of a co_await expression twice.
    const QString title = QStringLiteral("Select a .tflite model");
    const auto picked = co_await pickFile(title);
    // The service may have gone while the dialog was open, so this test comes before any member is
    // used.
    if (!self)
        co_return raised("No model selected");
    if (!picked)
        co_return picked.error();
    if (picked->isEmpty())
        co_return raised("No model selected");
    if (!picked->toLower().endsWith(QLatin1String(".tflite")))
        co_return raised("Please select a .tflite model file");
    QFile source(*picked);
    if (!source.open(QIODevice::ReadOnly))
        co_return ApiError::apiException(QStringLiteral("Cannot read the model file: %1").arg(source.errorString()));
    if (const QString problem = checkModelFile(source); !problem.isEmpty())
        co_return ApiError::apiException(problem);
    const QByteArray bytes = source.readAll();
    // Only the file name is reduced to what safeFileName() allows; the record keeps the name as
    // typed, trimmed.
    const QString safe = LocalAiModelInfo::safeFileName(name.isEmpty() ? QStringLiteral("image_model") : name);
    const QString target = QDir(ensureModelDirectory()).filePath(storedFileStem(safe) + QStringLiteral(".tflite"));
    // The record is saved after the file is in place, so a failed write leaves the previous record
    // as it was.
    if (const auto written = replaceFile(target, bytes); !written)
        co_return written.error();
    // A fresh record takes no labels path from the previous one, whose labels belonged to another
    // model. importLabels() can add one later.
    LocalAiModelInfo info;
    info.name = storedName(name);
    info.modelPath = target;
    info.inputSize = inputSize;
    info.installedAt = m_services ? m_services->now() : QDateTime::currentDateTime();
    saveModelInfo(info);
    co_return info;
}

QCoro::Task<ApiResult<LocalAiModelInfo>> LocalAiImageDescriptionService::importLabels()
{
    QPointer<LocalAiImageDescriptionService> self(this);
    const auto current = loadModelInfo();
    if (!current)
        co_return raised("Please import or download a model first");
    const QString title = QStringLiteral("Select a labels file");
    const auto picked = co_await pickFile(title);
    if (!self)
        co_return raised("No labels selected");
    if (!picked)
        co_return picked.error();
    if (picked->isEmpty())
        co_return raised("No labels selected");
    if (!picked->toLower().endsWith(QLatin1String(".txt")))
        co_return raised("Please select a .txt labels file");
    QFile source(*picked);
    if (!source.open(QIODevice::ReadOnly))
        co_return ApiError::apiException(QStringLiteral("Cannot read the labels file: %1").arg(source.errorString()));
    // The size is tested before readAll(), so an oversized file is not taken into memory.
    if (source.size() > kMaxLabelsBytes)
        co_return ApiError::apiException(QStringLiteral("The labels file is too large"));
    const QByteArray bytes = source.readAll();
    // A label per output, or one more for the background line many label files begin with:
    // any other count would name the wrong class in every description.
    const auto labelCount = static_cast<std::size_t>(labelsOf(bytes).size());
    const std::size_t outputs = modelOutputCount(current->modelPath);
    // A model with 1000 outputs accepts 1000 or 1001 labels. Zero outputs means that the model
    // file could not tell, and then the count is not checked.
    if (outputs > 0 && labelCount != outputs && labelCount != outputs + 1)
        co_return ApiError::apiException(
            AppServices::textFor(m_services, "localai.labelsMismatch").arg(labelCount).arg(outputs));
    const QString target =
        QDir(ensureModelDirectory())
            .filePath(storedFileStem(LocalAiModelInfo::safeFileName(current->name)) + QStringLiteral("_labels.txt"));
    if (const auto written = replaceFile(target, bytes); !written)
        co_return written.error();
    // Starts from the current record, so name, mode, input size and the enabled state survive the
    // change of labels.
    LocalAiModelInfo info = *current;
    info.labelsPath = target;
    saveModelInfo(info);
    co_return info;
}

namespace
{
// On success the temporary file no longer removes itself: the caller owns it and must rename or
// delete it.
struct Fetched {
    QString error; // empty on success
    QString tempPath;
};

// Streams `url` into a new temporary file in `dir`, within `maxBytes`; no credentials, the
// platform's certificate checks, redirects followed unless they lead from https to http.
QCoro::Task<Fetched>
fetchToTemp(QString url, QString dir, qint64 maxBytes, LocalAiImageDescriptionService::Progress progress)
{
    Fetched result;
    // Created in the destination folder so that the later rename stays on one file system. Until
    // auto-removal is switched off near the end, every return deletes it.
    auto temp = std::make_unique<QTemporaryFile>(QDir(dir).filePath(QStringLiteral(".download-XXXXXX")));
    if (!temp->open()) {
        result.error = QStringLiteral("Cannot write to the model folder: %1").arg(temp->errorString());
        co_return result;
    }
    // The pointer turns null if the reply is deleted during the wait, which is tested before the
    // reply is used again.
    QPointer<QNetworkReply> reply = MediaNetwork::get(nullptr, MediaNetwork::request(nullptr, url));
    QString problem;
    qint64 written = 0;
    // Keeps the first reason, so the abort's own error cannot hide it. The abort is queued, so it
    // runs after the reply's current signal handler has returned.
    const auto fail = [&](const QString &why) {
        if (problem.isEmpty())
            problem = why;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const auto drain = [&] {
        if (!problem.isEmpty() || !reply)
            return;
        const QByteArray chunk = reply->readAll();
        // Counted before writing, so the file never grows past the limit. With 1048576 bytes
        // allowed, exactly that many pass and one more fails with "larger than 1 MB".
        if (written + chunk.size() > maxBytes) {
            fail(QStringLiteral("The file is larger than %1 MB").arg(maxBytes / (qint64(1024) * 1024)));
            return;
        }
        if (temp->write(chunk) != chunk.size()) {
            fail(QStringLiteral("Cannot write to the model folder: %1").arg(temp->errorString()));
            return;
        }
        written += chunk.size();
    };
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), drain);
    if (progress) {
        QObject::connect(reply.data(),
            &QNetworkReply::downloadProgress,
            reply.data(),
            [progress, reply](qint64 received, qint64 total) {
                // Qt reports the received size as the total at the end of an answer without a
                // length; the caller shows a bar only for a length the server announced.
                const bool announced = reply && MediaNetwork::announcedLength(reply) >= 0;
                // A total of -1 tells the caller that the length is unknown.
                progress(received, announced && total > 0 ? total : -1);
            });
    }
    co_await MediaNetwork::ended(reply.data());
    if (!reply)
        problem = QStringLiteral("The download was cut off");
    // Bytes may have arrived since the last readyRead. They have to be counted before the written
    // size is compared with the announced one.
    if (problem.isEmpty())
        drain();
    if (problem.isEmpty()) {
        const int status = MediaNetwork::status(reply);
        // An error together with a status such as 404 reads "HTTP 404". Without a status, or when
        // the error came in spite of a 2xx answer, the network's own text tells more.
        if (reply->error() != QNetworkReply::NoError && (status < 200 || status > 299))
            problem = status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
        else if (reply->error() != QNetworkReply::NoError)
            problem = reply->errorString();
        else if (status < 200 || status > 299)
            problem = QStringLiteral("HTTP %1").arg(status);
        else if (MediaNetwork::endedEarly(reply, written))
            problem = QStringLiteral("The download was cut off");
    }
    // The last report is made from the finished answer, so the bar always ends on what was
    // really received.
    if (problem.isEmpty() && progress) {
        const qint64 length = MediaNetwork::announcedLength(reply);
        progress(written, length > 0 ? length : -1);
    }
    if (reply) {
        // The handlers refer to local variables of this coroutine, so they must be cut off before
        // those go. The reply itself is deleted later by the event loop.
        reply->disconnect();
        reply->deleteLater();
    }
    // A full disk may show only when the buffered bytes are written out, so the transfer does not
    // count as done before this.
    if (problem.isEmpty() && !temp->flush())
        problem = QStringLiteral("Cannot write to the model folder: %1").arg(temp->errorString());
    if (!problem.isEmpty()) {
        result.error = problem;
        co_return result; // the temporary file goes with `temp`
    }
    temp->close();
    temp->setAutoRemove(false);
    result.tempPath = temp->fileName();
    co_return result;
}
} // namespace

// Fetches the model, checks it and puts it in place, then does the same for the labels without a
// check of their content. The record is saved only after every requested transfer has succeeded.
QCoro::Task<ApiResult<LocalAiModelInfo>> LocalAiImageDescriptionService::downloadModel(int inputSize,
    std::optional<QString> labelsUrl,
    QString modelUrl,
    QString name,
    Progress progress)
{
    if (modelUrl.trimmed().isEmpty())
        co_return raised("Model URL is empty");
    QPointer<LocalAiImageDescriptionService> self(this);
    const QString safe =
        storedFileStem(LocalAiModelInfo::safeFileName(name.isEmpty() ? QStringLiteral("image_model") : name));
    const QString dir = ensureModelDirectory();
    const QString modelTarget = QDir(dir).filePath(safe + QStringLiteral(".tflite"));
    std::optional<QString> labelsTarget;
    // A blank labels address is treated like none, and the record then names no labels file.
    if (labelsUrl && !labelsUrl->trimmed().isEmpty())
        labelsTarget = QDir(dir).filePath(safe + QStringLiteral("_labels.txt"));

    // Named arguments: GCC 12 may destroy temporaries of a co_await expression twice.
    const QString modelAddress = modelUrl.trimmed();
    const auto modelLimit = static_cast<qint64>(inference::kMaxModelBytes);
    const Fetched model = co_await fetchToTemp(modelAddress, dir, modelLimit, std::move(progress));
    if (!model.error.isEmpty()) {
        const ApiError failed = transferError(model.error);
        co_return failed;
    }
    // The previous model stays until the new one has arrived whole and reads as a model.
    QFile downloaded(model.tempPath);
    // checkModelFile() needs the open file; if it does not open, the reason becomes the problem
    // reported below.
    QString problem = downloaded.open(QIODevice::ReadOnly) ? checkModelFile(downloaded) : downloaded.errorString();
    downloaded.close();
    if (problem.isEmpty() && !replaceWith(model.tempPath, modelTarget))
        problem = QStringLiteral("Cannot write %1").arg(QFileInfo(modelTarget).fileName());
    if (!problem.isEmpty()) {
        // fetchToTemp() has handed the file over, so nothing else would remove it.
        QFile::remove(model.tempPath);
        co_return ApiError::apiException(problem);
    }
    if (labelsTarget) {
        const QString labelsAddress = labelsUrl->trimmed();
        // An empty callback keeps the labels transfer from moving the bar that showed the model's.
        const Progress none;
        const Fetched labels = co_await fetchToTemp(labelsAddress, dir, kMaxLabelsBytes, none);
        if (!labels.error.isEmpty()) {
            const ApiError failed = transferError(labels.error);
            co_return failed;
        }
        if (!replaceWith(labels.tempPath, *labelsTarget)) {
            QFile::remove(labels.tempPath);
            co_return ApiError::apiException(
                QStringLiteral("Cannot write %1").arg(QFileInfo(*labelsTarget).fileName()));
        }
    }
    LocalAiModelInfo info;
    info.name = storedName(name);
    info.modelPath = modelTarget;
    info.labelsPath = labelsTarget;
    info.inputSize = inputSize;
    info.installedAt = m_services ? m_services->now() : QDateTime::currentDateTime();
    if (self)
        saveModelInfo(info);
    co_return info;
}

// Removes the files first, while the record still tells where they are, and then the record.
ApiStatus LocalAiImageDescriptionService::deleteModel()
{
    const auto current = loadModelInfo();
    if (current) {
        // Empty when the model folder does not exist, and then no file is deleted.
        const QString folder = QFileInfo(modelDirectory()).canonicalFilePath();
        // The parent is compared in canonical form: a path like "<folder>/../notes.txt" resolves
        // to the folder above and is left alone.
        const auto removeInside = [&folder](const QString &path) {
            if (path.isEmpty())
                return;
            const QFileInfo file(path);
            // A record may name any path (an older build, an edited preferences file): only files
            // of the model folder itself are ours to delete.
            if (!file.exists() || folder.isEmpty() || QFileInfo(file.canonicalPath()).canonicalFilePath() != folder)
                return;
            QFile::remove(file.filePath());
        };
        removeInside(current->modelPath);
        removeInside(current->labelsPath.value_or(QString()));
    }
    if (Preferences *prefs = preferences(); prefs && !prefs->removeValue(QString::fromLatin1(kRecordKey)))
        return ApiError::apiException(QStringLiteral("The preferences cannot be written"));
    return Done {};
}

void LocalAiImageDescriptionService::setMode(const QString &mode)
{
    auto current = loadModelInfo();
    if (!current)
        return;
    // Any text other than "template" is stored as "advanced", so the record holds one of two
    // values.
    current->mode = mode == QLatin1String("template") ? QStringLiteral("template") : QStringLiteral("advanced");
    saveModelInfo(*current);
}

void LocalAiImageDescriptionService::setEnabled(bool enabled)
{
    auto current = loadModelInfo();
    if (!current)
        return;
    current->enabled = enabled;
    saveModelInfo(*current);
}

QString LocalAiImageDescriptionService::displayText(const ApiError &error)
{
    if (error.kind == ApiError::Kind::ApiException)
        return QStringLiteral("Exception: ") + error.message;
    return error.message;
}

bool LocalAiImageDescriptionService::isPlainHttp(const QString &url)
{
    return url.trimmed().toLower().startsWith(QLatin1String("http://"));
}

// No path or no such file means no labels, and classes are then named by number. A file that
// exists but cannot be used throws instead, which describeOnWorker() turns into a classifier
// error.
QStringList LocalAiImageDescriptionService::readLabels(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw inference::Error("The labels file cannot be read");
    if (file.size() > kMaxLabelsBytes)
        throw inference::Error("The labels file is too large");
    return labelsOf(file.readAll());
}

// A label's class is its position among the non-blank lines, not the number written before it. "12
// traffic light" becomes "traffic light", while "3d printer" stays whole because no blank follows
// the digit.
QStringList LocalAiImageDescriptionService::labelsOf(const QByteArray &text)
{
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    static const QRegularExpression indexPrefix(QStringLiteral("^\\d+\\s+"));
    QStringList labels;
    const QStringList lines = QString::fromUtf8(text).split(lineEnds);
    for (const QString &raw : lines) {
        QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        line.remove(indexPrefix);
        labels.append(line);
    }
    return labels;
}

// Stretches the image to a square without keeping its proportions, taking one source pixel for
// each target pixel. From a width of 640 to 224, column 100 reads source column 100 * 640 / 224 =
// 285. The size must be above zero.
QImage LocalAiImageDescriptionService::resizeNearest(const QImage &image, int size)
{
    // This format holds each pixel in 32 bits, which the casts to QRgb below rely on.
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    QImage out(size, size, QImage::Format_RGB32);
    // 64-bit sizes keep the products y * h and x * w from overflowing on large images.
    const qint64 w = source.width();
    const qint64 h = source.height();
    for (int y = 0; y < size; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(static_cast<int>(y * h / size)));
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size; ++x)
            target[x] = row[x * w / size];
    }
    return out;
}

// Lays the pixels out row by row as red, green, blue, so a 224 by 224 image gives 150528 values.
// The image must have 32-bit pixels, as resizeNearest() returns it.
std::vector<float> LocalAiImageDescriptionService::makeInput(const QImage &resized, const QString &typeName)
{
    // Such a model gets the plain values from 0 to 255. Any other type, "int8" among them, gets
    // them scaled to -1 to 1: 0 becomes -1, 51 becomes -0.6 and 255 becomes 1.
    const bool integers = typeName.contains(QLatin1String("uint8"));
    std::vector<float> values;
    values.reserve(static_cast<std::size_t>(resized.width()) * resized.height() * 3);
    for (int y = 0; y < resized.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(resized.constScanLine(y));
        for (int x = 0; x < resized.width(); ++x) {
            for (const int v : { qRed(row[x]), qGreen(row[x]), qBlue(row[x]) })
                values.push_back(integers ? static_cast<float>(v) : (static_cast<float>(v) - 127.5f) / 127.5f);
        }
    }
    return values;
}

// Judges brightness from 32 by 32 sampled pixels, so the cost of the measuring loop does not
// depend on the image's size.
LocalAiSceneInfo LocalAiImageDescriptionService::analyzeScene(const QImage &image)
{
    const QImage small = resizeNearest(image, 32);
    double sum = 0;
    double min = 255;
    double max = 0;
    for (int y = 0; y < 32; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        for (int x = 0; x < 32; ++x) {
            // The weights add up to 1, so the brightness stays between 0 and 255, with green
            // counting most.
            const double l = 0.2126 * qRed(row[x]) + 0.7152 * qGreen(row[x]) + 0.0722 * qBlue(row[x]);
            sum += l;
            min = std::min(min, l);
            max = std::max(max, l);
        }
    }
    // 1024 is the number of samples, 32 * 32. A mean from 75 to 175 is neither dim nor bright.
    const double mean = sum / 1024.0;
    LocalAiSceneInfo scene;
    scene.dim = mean < 75;
    scene.bright = mean > 175;
    // Only the darkest and the brightest sample matter: 20 and 190 differ by 170 and count as high
    // contrast.
    scene.highContrast = max - min > 150;
    return scene;
}

LocalAiPrediction LocalAiImageDescriptionService::pickPrediction(const std::vector<float> &values,
    const QStringList &labels)
{
    if (values.empty())
        return { QStringLiteral("object"), 0 };
    // On equal values the lower index stays the best.
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] > values[best])
            best = i;
    }
    // One label more than outputs: the first line names a background the model does not give.
    const std::size_t skipped = static_cast<std::size_t>(labels.size()) == values.size() + 1 ? 1 : 0;
    // With the values 0.1, 0.7, 0.2 and the labels background, cat, dog, bird, the best index is
    // 1, one label is skipped and the result is "dog".
    const std::size_t at = best + skipped;
    LocalAiPrediction p;
    // An index beyond the labels gives a numbered name such as "object #7", which
    // bestSemanticLabel() does not show to the user.
    p.label = at < static_cast<std::size_t>(labels.size()) ? labels.at(static_cast<qsizetype>(at))
                                                           : QStringLiteral("object #%1").arg(best);
    // An infinite or NaN value is reported as a score of 0, which is too low for its label to be
    // used.
    p.score = std::isfinite(values[best]) ? static_cast<double>(values[best]) : 0.0;
    return p;
}

// The event's own label wins over the model's. The model is asked only when that label is blank or
// "-".
QString LocalAiImageDescriptionService::bestSemanticLabel(const QString &eventLabel,
    const LocalAiPrediction &prediction)
{
    const QString t = eventLabel.trimmed();
    if (!t.isEmpty() && t != QLatin1String("-"))
        return LocalAiTexts::canonicalLabel(t);
    const QString m = prediction.label.trimmed();
    // A "cat" scored 0.3 is used, one scored 0.29 becomes "object".
    if (prediction.score >= 0.3 && !m.isEmpty() && !m.toLower().startsWith(QLatin1String("object #")))
        return LocalAiTexts::canonicalLabel(m);
    return QStringLiteral("object");
}

// Any failure to load or run the model leaves here as an exception, so callers must catch it.
LocalAiPrediction LocalAiImageDescriptionService::runClassifier(const LocalAiModelInfo &info,
    const QImage &image,
    const QStringList &labels)
{
    const auto classifier = loadClassifierOnDemand(QFile::encodeName(info.modelPath).toStdString());
    const inference::TensorDesc &input = classifier->input();
    const std::size_t rank = input.shape.size();
    // For a shape of 1, 224, 224, 3 this reads the third entry, 224, and uses it for both sides.
    // With fewer than three dimensions the record's own size is used.
    int size = rank >= 3 ? input.shape[rank - 2] : info.usableInputSize();
    if (size <= 0)
        size = info.usableInputSize(); // a shape left open by the model
    const QImage resized = resizeNearest(image, size);
    const std::vector<float> values = makeInput(resized, QString::fromStdString(input.typeName));
    return pickPrediction(classifier->run(values), labels);
}

QCoro::Task<ApiResult<QString>> LocalAiImageDescriptionService::describeImageBytes(QString camera,
    QString label,
    QByteArray imageBytes,
    QString languageCode)
{
    const auto info = loadModelInfo();
    // loadModelInfo() can return a record whose model file is missing, so the file is checked here
    // as well.
    if (!info || !info->enabled || !info->exists())
        co_return raised("Local AI model is not installed or enabled");
    QPointer<LocalAiImageDescriptionService> self(this);
    const LocalAiModelInfo &record = *info;
    // Decoding and the model run on a worker: a large model takes seconds.
    QFuture<WorkerOutcome> work = QtConcurrent::run([record, imageBytes] {
        // The lambda owns copies of the record and the bytes, so the worker does not depend on the
        // service or this coroutine staying alive.
        return describeOnWorker(record, imageBytes);
    });
    const WorkerOutcome outcome = co_await work;
    if (!outcome.decoded)
        co_return raised("Unable to decode image");
    // A classifier failure is only logged: the text can still be made from the event's label and
    // the scene.
    if (!outcome.classifierError.isEmpty())
        Log::d(lcMedia, QStringLiteral("Local AI classifier failed: ") + outcome.classifierError);
    // The service's clock gives the hour while the service lives, otherwise the system's does.
    const int hour = (self && self->m_services ? self->m_services->now() : QDateTime::currentDateTime()).time().hour();
    // Any code beginning with "zh", such as "zh-CN" or "zh_TW", gives Chinese; all others give
    // English.
    const bool chinese = languageCode.toLower().startsWith(QLatin1String("zh"));
    const QString kind = bestSemanticLabel(label, outcome.prediction);
    const double score = outcome.prediction.score;
    // A camera named "-" means that none is known, so the text gets an empty name.
    const QString cameraName = camera.trimmed() == QLatin1String("-") ? QString() : camera;
    QString text;
    // Only the advanced wording uses the scene; the template wording works from camera, label,
    // score and hour.
    if (record.isTemplateMode())
        text = chinese ? LocalAiTexts::chineseDetailed(cameraName, kind, score, hour)
                       : LocalAiTexts::englishDetailed(cameraName, kind, score, hour);
    else
        text = chinese ? LocalAiTexts::chineseAdvanced(cameraName, kind, outcome.scene, score, hour)
                       : LocalAiTexts::englishAdvanced(cameraName, kind, outcome.scene, score, hour);
    co_return text;
}
