/*
 * Converts a model record between its in-memory form and JSON, and derives file names from what
 * the record holds. Reading is lenient: every field but the model path has a fallback, and scalar
 * values of another JSON type are first brought to text. Text input is parsed to an object and
 * then takes the same path as object input. Both writers emit the same seven fields, so a field
 * added to one has to be added to the other and to the reader.
 */
#include "localaimodelinfo.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace
{
// A JSON string as it is, a number or boolean as written; null for anything else.
std::optional<QString> textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // A whole number keeps a fractional form when it was written with one; JSON loses that,
        // so integers read back as integers and the rest as reals ("300.5").
        if (d == static_cast<double>(static_cast<qint64>(d)) && std::abs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        // Seventeen significant digits are enough to read the same double back.
        return QString::number(d, 'g', 17);
    }
    default:
        // Null, a missing key, an array and an object all end here, which lets callers supply
        // their default with value_or.
        return std::nullopt;
    }
}

std::optional<QDateTime> parseIso(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) {
        // Six fractional digits: Qt reads at most milliseconds.
        static const QRegularExpression micro(QStringLiteral(R"(^(.*T\d\d:\d\d:\d\d\.\d{3})\d{3}(.*)$)"));
        // The last three digits are cut, not rounded, and a zone suffix survives in the second
        // group: "2024-05-01T10:20:30.123456Z" is retried as "2024-05-01T10:20:30.123Z".
        const auto m = micro.match(text);
        if (m.hasMatch())
            t = QDateTime::fromString(m.captured(1) + m.captured(2), Qt::ISODateWithMs);
    }
    if (!t.isValid())
        return std::nullopt;
    return t;
}
} // namespace

bool LocalAiModelInfo::exists() const
{
    return !modelPath.isEmpty() && QFileInfo(modelPath).isFile();
}

QString LocalAiModelInfo::fileName() const
{
    return QFileInfo(modelPath).fileName();
}

QString LocalAiModelInfo::isoLocal(const QDateTime &time)
{
    // The text carries no UTC offset, so parseIso reads it back as local time; the instant is kept
    // only while the time zone stays the same.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QJsonObject LocalAiModelInfo::toJson() const
{
    // QJsonObject sorts its keys; the text form (toJsonText) keeps the record's order.
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("modelPath"), modelPath);
    o.insert(QStringLiteral("labelsPath"), labelsPath ? QJsonValue(*labelsPath) : QJsonValue());
    o.insert(QStringLiteral("inputSize"), inputSize);
    o.insert(QStringLiteral("enabled"), enabled);
    o.insert(QStringLiteral("mode"), mode);
    o.insert(QStringLiteral("installedAt"), installedAt ? QJsonValue(isoLocal(*installedAt)) : QJsonValue());
    return o;
}

QString LocalAiModelInfo::toJsonText() const
{
    const auto str = [](const QString &s) {
        // One string value, escaped by the JSON writer.
        const QByteArray array = QJsonDocument(QJsonArray { s }).toJson(QJsonDocument::Compact);
        // Compact output has no padding, so dropping the first and last byte removes just the
        // array brackets: ["a"] leaves "a" with its quotes.
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    };
    QString out = QStringLiteral("{\"name\":") + str(name);
    out += QStringLiteral(",\"modelPath\":") + str(modelPath);
    out += QStringLiteral(",\"labelsPath\":") + (labelsPath ? str(*labelsPath) : QStringLiteral("null"));
    out += QStringLiteral(",\"inputSize\":") + QString::number(inputSize);
    out += QStringLiteral(",\"enabled\":") + (enabled ? QStringLiteral("true") : QStringLiteral("false"));
    out += QStringLiteral(",\"mode\":") + str(mode);
    out += QStringLiteral(",\"installedAt\":") + (installedAt ? str(isoLocal(*installedAt)) : QStringLiteral("null"));
    out += QLatin1Char('}');
    return out;
}

std::optional<LocalAiModelInfo> LocalAiModelInfo::fromJson(const QJsonObject &json)
{
    const QString modelPath = textForm(json.value(QStringLiteral("modelPath"))).value_or(QString());
    // Trimming serves this test only; the path is stored with its spaces.
    if (modelPath.trimmed().isEmpty())
        return std::nullopt;
    LocalAiModelInfo info;
    info.modelPath = modelPath;
    info.name = textForm(json.value(QStringLiteral("name"))).value_or(QString::fromLatin1(kDefaultName));
    const QString labels = textForm(json.value(QStringLiteral("labelsPath"))).value_or(QString());
    if (!labels.trimmed().isEmpty())
        info.labelsPath = labels;
    bool ok = false;
    // A number or a numeric string both work; "300.5" or "true" fails toInt and falls to the
    // default size.
    const int size = textForm(json.value(QStringLiteral("inputSize"))).value_or(QStringLiteral("224")).toInt(&ok, 10);
    info.inputSize = ok ? size : kDefaultInputSize;
    const QJsonValue enabled = json.value(QStringLiteral("enabled"));
    // Only a JSON false disables the model; a missing key, null or the string "false" leaves it
    // enabled.
    info.enabled = !(enabled.isBool() && !enabled.toBool());
    info.mode = textForm(json.value(QStringLiteral("mode"))).value_or(QStringLiteral("advanced"));
    // An unreadable date leaves the field empty and doesn't reject the record.
    if (const auto at = textForm(json.value(QStringLiteral("installedAt"))))
        info.installedAt = parseIso(*at);
    return info;
}

std::optional<LocalAiModelInfo> LocalAiModelInfo::fromJsonText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return fromJson(doc.object());
}

QString LocalAiModelInfo::safeFileName(const QString &name)
{
    static const QRegularExpression other(QStringLiteral("[^a-z0-9_-]+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    QString s = name.trimmed().toLower();
    // Each run of other characters becomes one underscore: "My Model (v2).tflite" gives
    // "my_model_v2_tflite".
    s.replace(other, QStringLiteral("_"));
    // Underscores already in the name can meet the inserted ones, as "a _b" turns into "a__b", so
    // runs are collapsed again.
    s.replace(underscores, QStringLiteral("_"));
    // After the collapse each end has at most one underscore, so removing one is enough. A name
    // without any allowed character comes out empty.
    if (s.startsWith(QLatin1Char('_')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('_')))
        s.chop(1);
    return s;
}
