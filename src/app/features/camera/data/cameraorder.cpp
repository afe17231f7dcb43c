#include "cameraorder.h"

#include "jsonvalues.h"
#include "log.h"

#include <QJsonArray>
#include <QJsonDocument>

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

    QList<Group> groupsInOrder(const QJsonObject &groups, const QStringList &keyOrder)
    {
        // The configuration's key order first; QJsonObject's own order is by name.
        QStringList keys;
        for (const QString &key : keyOrder) {
            if (groups.contains(key) && !keys.contains(key))
                keys << key;
        }
        for (const QString &key : groups.keys()) {
            if (!keys.contains(key))
                keys << key;
        }
        QList<Group> ordered;
        for (const QString &key : std::as_const(keys)) {
            const QJsonObject settings = groups.value(key).toObject();
            const QJsonValue order = settings.value(QStringLiteral("order"));
            if (!order.isUndefined() && !order.isNull() && !order.isDouble()) {
                Log::w(lcCamera, QStringLiteral("[Cameras] group %1 skipped: order is not a number").arg(key));
                continue;
            }
            ordered.append({ key, order.isDouble() ? order.toDouble() : kUnorderedGroup, settings });
        }
        std::stable_sort(ordered.begin(), ordered.end(), [](const Group &a, const Group &b) {
            return a.order < b.order;
        });
        return ordered;
    }

    /// A small reader of JSON text that only walks it: enough to list keys in document order.
    class Walker
    {
    public:
        explicit Walker(const QByteArray &text)
            : m_text(text)
        {
        }

        /// Keys of the object under `member` of the top-level object.
        QStringList keysOf(const QString &member)
        {
            if (!enterObject())
                return {};
            for (;;) {
                const auto key = readKey();
                if (!key)
                    return {};
                if (*key == member) {
                    skipSpace();
                    if (peek() != '{')
                        return {};
                    QStringList keys;
                    enterObject();
                    while (const auto inner = readKey()) {
                        keys << *inner;
                        if (!skipValue() || !next())
                            return keys;
                    }
                    return keys;
                }
                if (!skipValue() || !next())
                    return {};
            }
        }

    private:
        char peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : '\0'; }
        void skipSpace()
        {
            while (m_pos < m_text.size() && QByteArrayView(" \t\r\n").contains(m_text.at(m_pos)))
                ++m_pos;
        }
        bool enterObject()
        {
            skipSpace();
            if (peek() != '{')
                return false;
            ++m_pos;
            return true;
        }
        // After a member: true at a comma (moved past it), false at the object's end.
        bool next()
        {
            skipSpace();
            if (peek() != ',')
                return false;
            ++m_pos;
            return true;
        }
        std::optional<QString> readKey()
        {
            skipSpace();
            const qsizetype start = m_pos;
            if (peek() != '"' || !skipString())
                return std::nullopt;
            const QByteArray token = m_text.mid(start, m_pos - start);
            skipSpace();
            if (peek() != ':')
                return std::nullopt;
            ++m_pos;
            // The decoder undoes escapes the same way the configuration's reader does.
            const QJsonDocument decoded = QJsonDocument::fromJson("[" + token + "]");
            return decoded.array().at(0).toString();
        }
        bool skipString()
        {
            ++m_pos; // the opening quote
            while (m_pos < m_text.size()) {
                const char c = m_text.at(m_pos++);
                if (c == '\\')
                    ++m_pos;
                else if (c == '"')
                    return true;
            }
            return false;
        }
        bool skipValue()
        {
            skipSpace();
            const char c = peek();
            if (c == '"')
                return skipString();
            if (c == '{' || c == '[') {
                int depth = 0;
                while (m_pos < m_text.size()) {
                    const char d = m_text.at(m_pos);
                    if (d == '"') {
                        if (!skipString())
                            return false;
                        continue;
                    }
                    ++m_pos;
                    if (d == '{' || d == '[')
                        ++depth;
                    else if ((d == '}' || d == ']') && --depth == 0)
                        return true;
                }
                return false;
            }
            while (m_pos < m_text.size() && !QByteArrayView(",}] \t\r\n").contains(m_text.at(m_pos)))
                ++m_pos;
            return true;
        }

        const QByteArray &m_text;
        qsizetype m_pos = 0;
    };

} // namespace

QStringList memberKeyOrder(const QByteArray &json, const QString &member)
{
    return Walker(json).keysOf(member);
}

ApiResult<QStringList> orderedNames(const QByteArray &rawConfig)
{
    const QJsonDocument doc = QJsonDocument::fromJson(rawConfig);
    if (!doc.isObject())
        return shapeError(QStringLiteral("the configuration is not an object"));
    return orderedNames(doc.object(), memberKeyOrder(rawConfig, QStringLiteral("camera_groups")));
}

ApiResult<QStringList> orderedNames(const QJsonObject &config, const QStringList &groupKeyOrder)
{
    const auto cameras = objectOrEmpty(config, QStringLiteral("cameras"));
    if (!cameras)
        return shapeError(QStringLiteral("cameras is not an object"));
    const auto groups = objectOrEmpty(config, QStringLiteral("camera_groups"));
    if (!groups)
        return shapeError(QStringLiteral("camera_groups is not an object"));

    QStringList names;
    for (const Group &group : groupsInOrder(*groups, groupKeyOrder)) {
        const QJsonValue members = group.settings.value(QStringLiteral("cameras"));
        if (!members.isArray())
            continue;
        for (const QJsonValue &item : members.toArray()) {
            if (!item.isString() && !item.isDouble()) {
                if (!item.isNull())
                    Log::w(lcCamera,
                        QStringLiteral("[Cameras] group %1: skipped an entry that is not a name").arg(group.name));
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
            Log::w(lcCamera,
                QStringLiteral("[Cameras] camera %1 skipped: its settings are not an object").arg(it.key()));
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
