#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

/// The on-device description model as recorded in the preferences: an immutable value, changed by
/// building a copy with one field replaced.
struct LocalAiModelInfo {
    static constexpr const char *kDefaultName = "Local AI Image Model";
    static constexpr int kDefaultInputSize = 224;

    QString name;
    QString modelPath;
    std::optional<QString> labelsPath;
    int inputSize = kDefaultInputSize;
    bool enabled = true;
    /// "template" or anything else, which counts as "advanced".
    QString mode = QStringLiteral("advanced");
    std::optional<QDateTime> installedAt;

    bool operator==(const LocalAiModelInfo &) const = default;

    bool isTemplateMode() const { return mode == QLatin1String("template"); }
    /// Whether the model file is there (asks the file system).
    bool exists() const;
    QString fileName() const;
    /// The edge of the square input when the model declares no shape; a size of 0 or less would
    /// make no image, so it counts as the default.
    int usableInputSize() const { return inputSize > 0 ? inputSize : kDefaultInputSize; }

    QJsonObject toJson() const;
    QString toJsonText() const;
    /// Tolerant: none only when there is no model path.
    static std::optional<LocalAiModelInfo> fromJson(const QJsonObject &json);
    /// A stored text; none when blank, not JSON or not an object.
    static std::optional<LocalAiModelInfo> fromJsonText(const QString &text);

    /// Local time without a zone; microseconds only when they are not zero (never, from QDateTime).
    static QString isoLocal(const QDateTime &time);
    /// A file name part made of a-z, 0-9, "_" and "-" only; may be empty.
    static QString safeFileName(const QString &name);
};
