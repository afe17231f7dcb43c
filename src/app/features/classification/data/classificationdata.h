#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

/// The classification manager's readers of the server's answers (train images and datasets in the
/// many shapes servers give them), the failure texts it shows, and where the server keeps the
/// pictures. Plain functions of their input.
namespace ClassificationData
{
/// A train image or a dataset image: `id` goes back to the server, `displayName` is shown.
struct Image {
    QString id;
    QString displayName;
    bool operator==(const Image &) const = default;
};

struct Category {
    QString name;
    QList<Image> images;
    bool operator==(const Category &) const = default;
};

/// The first candidate whose text form, trimmed, is not empty; "" when none is.
QString firstNonEmpty(const QList<QJsonValue> &candidates);
/// Images from a list (to any depth) or an object holding one under "images", "items",
/// "results", "data" or "train"; one per id, at its first place, named by its last entry.
QList<Image> parseTrainImages(const QJsonValue &raw);
/// Images from a value or lists of them to any depth; an object is always one entry.
QList<Image> parseDatasetImages(const QJsonValue &raw);
/// Categories from an object (name to images) or a list of category objects, sorted by name in
/// UTF-16 code units. The servers' {"categories": {...}, "training_metadata": ...} answer is read
/// through its "categories" object.
QList<Category> parseDataset(const QJsonValue &raw);

bool isAdminRequiredError(const QString &errorText);
bool isHtmlResponseError(const QString &errorText);
/// What the page shows for a failure; `text` gives the page's texts by key.
QString friendlyError(const QString &errorText, const std::function<QString(const char *)> &text);

/// "/clips/<model>/train/<file>", each part one encoded segment; none for a part that cannot be one.
std::optional<QString> trainImagePath(const QString &model, const QString &file);
/// "/clips/<model>/dataset/<category>/<file>", the same way.
std::optional<QString> datasetImagePath(const QString &model, const QString &category, const QString &file);
} // namespace ClassificationData
