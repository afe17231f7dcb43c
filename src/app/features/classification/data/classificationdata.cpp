#include "classificationdata.h"

#include "jsonvalues.h"
#include "pathsegment.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace ClassificationData
{
namespace
{

    QString textOf(const QJsonValue &value)
    {
        return value.isNull() || value.isUndefined() ? QString() : JsonValues::textForm(value).trimmed();
    }

    /// One entry: a text is its own id and name; an object names them under several keys.
    void addOne(const QJsonValue &v, QList<Image> &out)
    {
        Image image;
        if (v.isString()) {
            image.id = v.toString().trimmed();
            image.displayName = image.id;
        } else if (v.isObject()) {
            const QJsonObject o = v.toObject();
            const auto at = [&o](const char *key) {
                return o.value(QLatin1String(key));
            };
            image.id = firstNonEmpty(
                { at("id"), at("image"), at("image_id"), at("file"), at("filename"), at("path"), at("name") });
            image.displayName = firstNonEmpty(
                { at("label"), at("filename"), at("file"), at("path"), at("name"), QJsonValue(image.id) });
        }
        if (!image.id.isEmpty())
            out << image;
    }

    /// Every id once, at its first place, with its last entry's name.
    QList<Image> deduplicated(const QList<Image> &images)
    {
        QList<Image> out;
        QHash<QString, qsizetype> placeOf;
        for (const Image &image : images) {
            const auto found = placeOf.constFind(image.id);
            if (found != placeOf.cend()) {
                out[*found] = image;
                continue;
            }
            placeOf.insert(image.id, out.size());
            out << image;
        }
        return out;
    }

    void walkDataset(const QJsonValue &v, QList<Image> &out)
    {
        if (!v.isArray()) {
            addOne(v, out);
            return;
        }
        for (const QJsonValue &element : v.toArray())
            walkDataset(element, out);
    }

    void walkTrain(const QJsonValue &v, QList<Image> &out)
    {
        if (v.isArray()) {
            for (const QJsonValue &element : v.toArray())
                walkTrain(element, out);
            return;
        }
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            for (const char *key : { "images", "items", "results", "data", "train" }) {
                const QJsonValue inner = o.value(QLatin1String(key));
                if (inner.isArray()) {
                    walkTrain(inner, out);
                    return;
                }
            }
        }
        addOne(v, out);
    }

} // namespace

QString firstNonEmpty(const QList<QJsonValue> &candidates)
{
    for (const QJsonValue &candidate : candidates) {
        if (QString t = textOf(candidate); !t.isEmpty())
            return t;
    }
    return {};
}

QList<Image> parseTrainImages(const QJsonValue &raw)
{
    QList<Image> out;
    walkTrain(raw, out);
    return deduplicated(out);
}

QList<Image> parseDatasetImages(const QJsonValue &raw)
{
    QList<Image> out;
    walkDataset(raw, out);
    return deduplicated(out);
}

QList<Category> parseDataset(const QJsonValue &raw)
{
    QList<Category> out;
    if (raw.isObject()) {
        QJsonObject object = raw.toObject();
        // Servers from 0.17 wrap the categories beside their training figures.
        if (const QJsonValue inner = object.value(QLatin1String("categories")); inner.isObject())
            object = inner.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out << Category { it.key(), parseDatasetImages(it.value()) };
    } else if (raw.isArray()) {
        for (const QJsonValue &element : raw.toArray()) {
            if (!element.isObject())
                continue;
            const QJsonObject o = element.toObject();
            const QString name = firstNonEmpty({ o.value(QLatin1String("category")),
                o.value(QLatin1String("name")),
                o.value(QLatin1String("label")) });
            if (name.isEmpty())
                continue;
            QJsonValue images = QJsonArray();
            for (const char *key : { "images", "items", "data" }) {
                const QJsonValue v = o.value(QLatin1String(key));
                if (!v.isNull() && !v.isUndefined()) {
                    images = v;
                    break;
                }
            }
            out << Category { name, parseDatasetImages(images) };
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Category &a, const Category &b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return out;
}

bool isAdminRequiredError(const QString &errorText)
{
    const QString t = errorText.toLower();
    return t.contains(QLatin1String("admin role is required")) || t.contains(QLatin1String("access denied"));
}

bool isHtmlResponseError(const QString &errorText)
{
    const QString t = errorText.toLower();
    for (const char *marker : { "invalid json object response: <!doctype html",
             "invalid json array response: <!doctype html",
             "invalid json object response: <html",
             "invalid json array response: <html",
             "html page" }) {
        if (t.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

QString friendlyError(const QString &errorText, const std::function<QString(const char *)> &text)
{
    if (isAdminRequiredError(errorText))
        return text("classification.adminError");
    if (isHtmlResponseError(errorText))
        return text("classification.htmlError");
    if (errorText.contains(QLatin1String("Invalid JSON")))
        return text("classification.invalidJsonError");
    if (errorText.contains(QLatin1String("404")))
        return text("classification.notFoundError");
    if (errorText.contains(QLatin1String("401")))
        return text("classification.authError");
    if (errorText.contains(QLatin1String("403")))
        return text("classification.adminError");
    QString shown = errorText;
    if (const qsizetype at = shown.indexOf(QLatin1String("Exception: ")); at >= 0)
        shown.remove(at, 11);
    return shown;
}

std::optional<QString> trainImagePath(const QString &model, const QString &file)
{
    const auto m = PathSegment::encode(model.trimmed());
    const auto f = PathSegment::encode(file);
    if (!m || !f)
        return std::nullopt;
    return QStringLiteral("/clips/%1/train/%2").arg(*m, *f);
}

std::optional<QString> datasetImagePath(const QString &model, const QString &category, const QString &file)
{
    const auto m = PathSegment::encode(model.trimmed());
    const auto c = PathSegment::encode(category);
    const auto f = PathSegment::encode(file);
    if (!m || !c || !f)
        return std::nullopt;
    return QStringLiteral("/clips/%1/dataset/%2/%3").arg(*m, *c, *f);
}

} // namespace ClassificationData
