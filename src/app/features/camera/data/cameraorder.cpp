#include "cameraorder.h"

#include "jsonvalues.h"
#include "log.h"

#include <QJsonArray>

#include <algorithm>

namespace CameraOrder
{

namespace
{

    constexpr double kUnorderedGroup = 9999;

    ApiError shapeError(const QString &message)
    {
        return ApiError::apiException(message);
    }

    // Absent means an empty table; present but not an object is an error of the whole configuration.
    std::optional<QJsonObject> objectOrEmpty(const QJsonObject &config, const QString &key)
    {
        const QJsonValue value = config.value(key);
        if (value.isUndefined() || value.isNull())
            return QJsonObject {};
        if (!value.isObject())
            return std::nullopt;
        return value.toObject();
    }

    bool isDisabled(const QJsonValue &settings)
    {
        return settings.toObject().value(QStringLiteral("enabled")) == QJsonValue(false);
    }

    bool birdseyeEnabled(const QJsonObject &config)
    {
        const QJsonValue birdseye = config.value(QStringLiteral("birdseye"));
        if (!birdseye.isObject())
            return false;
        const QJsonValue enabled = birdseye.toObject().value(QStringLiteral("enabled"));
        return enabled == QJsonValue(true)
            || (enabled.isString() && enabled.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0);
    }

    struct Group {
        QString name;
        double order;
        QJsonObject settings;
    };

    QList<Group> groupsInOrder(const QJsonObject &groups)
    {
        QList<Group> ordered;
        // QJsonObject keeps its keys sorted, so groups of equal order follow their names.
        for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
            const QJsonObject settings = it.value().toObject();
            const QJsonValue order = settings.value(QStringLiteral("order"));
            if (!order.isUndefined() && !order.isNull() && !order.isDouble()) {
                Log::w(lcCamera, QStringLiteral("[Cameras] group %1 skipped: order is not a number").arg(it.key()));
                continue;
            }
            ordered.append({ it.key(), order.isDouble() ? order.toDouble() : kUnorderedGroup, settings });
        }
        std::stable_sort(ordered.begin(), ordered.end(), [](const Group &a, const Group &b) {
            return a.order < b.order;
        });
        return ordered;
    }

} // namespace

ApiResult<QStringList> orderedNames(const QJsonObject &config)
{
    const auto cameras = objectOrEmpty(config, QStringLiteral("cameras"));
    if (!cameras)
        return shapeError(QStringLiteral("cameras is not an object"));
    const auto groups = objectOrEmpty(config, QStringLiteral("camera_groups"));
    if (!groups)
        return shapeError(QStringLiteral("camera_groups is not an object"));

    QStringList names;
    for (const Group &group : groupsInOrder(*groups)) {
        const QJsonValue members = group.settings.value(QStringLiteral("cameras"));
        if (!members.isArray())
            continue;
        for (const QJsonValue &item : members.toArray()) {
            if (!item.isString() && !item.isDouble()) {
                if (!item.isNull())
                    Log::w(lcCamera, QStringLiteral("[Cameras] group %1: skipped an entry that is not a name").arg(group.name));
                continue;
            }
            const QString name = JsonValues::textForm(item);
            if (name.isEmpty() || names.contains(name))
                continue;
            // A name the camera table does not hold stays in; a disabled camera does not.
            if (cameras->contains(name) && isDisabled(cameras->value(name)))
                continue;
            names.append(name);
        }
    }

    QStringList others;
    for (auto it = cameras->constBegin(); it != cameras->constEnd(); ++it) {
        if (!it.value().isObject()) {
            Log::w(lcCamera, QStringLiteral("[Cameras] camera %1 skipped: its settings are not an object").arg(it.key()));
            names.removeAll(it.key());
            continue;
        }
        if (!isDisabled(it.value()) && !names.contains(it.key()))
            others.append(it.key());
    }
    // Character codes: upper case before lower case.
    std::sort(others.begin(), others.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    names += others;

    names.removeIf([](const QString &name) {
        return name.compare(QStringLiteral("birdseye"), Qt::CaseInsensitive) == 0;
    });
    if (birdseyeEnabled(config))
        names.prepend(QStringLiteral("birdseye"));
    return names;
}

} // namespace CameraOrder
