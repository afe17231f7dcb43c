#pragma once

#include "apierror.h"
#include "localaimodelinfo.h"
#include "localaitexts.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppServices;
class Preferences;

/// The outcome of one classifier run: the failure fallback has an empty label and score 0.
struct LocalAiPrediction {
    QString label;
    double score = 0;
    bool operator==(const LocalAiPrediction &) const = default;
};

/// The on-device description model: its record in the preferences, its files in the model
/// folder, and the descriptions it makes. Holds no state of its own: every operation reads the
/// record afresh. One per services, reached with `of(services)`; UI thread only, while the
/// decoding and the model run on a worker thread.
class LocalAiImageDescriptionService : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kRecordKey = "local_ai.image_description_model";
    static const QStringList &legacyKeys();
    /// Largest labels file accepted.
    static constexpr qint64 kMaxLabelsBytes = qint64 { 4 } * 1024 * 1024;

    static LocalAiImageDescriptionService *of(AppServices *services);

    /// `<app data>/local_ai_models` unless a test points the data folder elsewhere.
    QString modelDirectory() const;
    void setDataDirectory(const QString &dir) { m_data = dir; }
    /// `<documents>/local_ai_models`, where earlier versions kept the models: its models and
    /// labels are copied into the model folder once, and left where they are.
    QString olderModelDirectory() const;
    void setDocumentsDirectory(const QString &dir) { m_documents = dir; }
    static constexpr const char *kCarriedOverKey = "local_ai.older_models_copied";

    std::optional<LocalAiModelInfo> loadModelInfo();
    bool hasEnabledVisionModel();
    /// A file the user picks, checked and copied into the model folder.
    QCoro::Task<ApiResult<LocalAiModelInfo>> importModel(int inputSize, QString name);
    QCoro::Task<ApiResult<LocalAiModelInfo>> importLabels();
    /// Received bytes and total (-1 when the server gives no length), for the model file only.
    using Progress = std::function<void(qint64 received, qint64 total)>;
    QCoro::Task<ApiResult<LocalAiModelInfo>>
    downloadModel(int inputSize, std::optional<QString> labelsUrl, QString modelUrl, QString name, Progress progress);
    /// Deletes the current model's files (only those inside the model folder) and the record.
    ApiStatus deleteModel();
    void setMode(const QString &mode);
    void setEnabled(bool enabled);
    bool saveModelInfo(const LocalAiModelInfo &info);

    /// The description of one encoded image; fails with "Local AI model is not installed or
    /// enabled" or "Unable to decode image". A classifier failure only lowers the confidence.
    QCoro::Task<ApiResult<QString>>
    describeImageBytes(QString camera, QString label, QByteArray imageBytes, QString languageCode);

    /// The text a screen shows for a failure: "Exception: " before the service's own messages,
    /// a transfer's error as it is.
    static QString displayText(const ApiError &error);
    static bool isPlainHttp(const QString &url);

    // The steps of a description, public for their tests.
    static QStringList readLabels(const QString &path);
    /// The labels of a labels file's text: one per non-empty line, a leading index dropped.
    static QStringList labelsOf(const QByteArray &text);
    /// Nearest-neighbour resize to size x size (aspect ratio not kept).
    static QImage resizeNearest(const QImage &image, int size);
    /// [1][size][size][3] in row order: 0..255 for a uint8 input, (v - 127.5) / 127.5 otherwise.
    static std::vector<float> makeInput(const QImage &resized, const QString &typeName);
    static LocalAiSceneInfo analyzeScene(const QImage &image);
    /// The first of the largest values (NaN never wins), named by the labels or "object #n".
    static LocalAiPrediction pickPrediction(const std::vector<float> &values, const QStringList &labels);
    static QString bestSemanticLabel(const QString &eventLabel, const LocalAiPrediction &prediction);
    /// Loads the model and runs it on `image`; throws on any failure (worker thread).
    static LocalAiPrediction
    runClassifier(const LocalAiModelInfo &info, const QImage &image, const QStringList &labels);

private:
    friend class AppServices; // builds it in registrar()
    explicit LocalAiImageDescriptionService(AppServices *services);

    Preferences *preferences() const;
    std::optional<LocalAiModelInfo> readRecord(const QString &key) const;
    std::optional<LocalAiModelInfo> discoverInstalledModel() const;
    void carryOverOlderFolder();
    /// `info` with the paths into the older folder turned to their copies in the model folder.
    LocalAiModelInfo relocated(LocalAiModelInfo info) const;
    QString ensureModelDirectory() const;
    QCoro::Task<ApiResult<QString>> pickFile(QString title);
    /// Writes `bytes` to `target` through a temporary file in the same folder.
    static ApiStatus replaceFile(const QString &target, const QByteArray &bytes);
    static QString storedName(const QString &name);

    QPointer<AppServices> m_services;
    QString m_data;
    QString m_documents;
};
