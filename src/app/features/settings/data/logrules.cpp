/*
 * Turns a log answer, JSON or plain text, into its last lines, ranks a line by severity and names
 * the file a log is saved to. parseBody picks the path: a body that parses as a JSON object goes
 * to parse, any other is walked backwards by tailOfText. Both stop once the tail is full, so
 * earlier lines are not converted; only the text fallback in parse splits everything first and
 * cuts it with tail. No state is kept between calls.
 */
#include "logrules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace LogRules
{
namespace
{
    QString trimmedEnd(QString line)
    {
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1).isSpace())
            --end;
        line.truncate(end);
        return line;
    }

    QStringList splitText(const QString &text)
    {
        QStringList out;
        for (const QString &piece : text.split(QLatin1Char('\n'))) {
            QString line = trimmedEnd(piece);
            if (!line.isEmpty())
                out.append(std::move(line));
        }
        return out;
    }

    QString textForm(const QJsonValue &value)
    {
        switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Object:
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double: {
            const double d = value.toDouble();
            // Whole numbers below 1e15 go through qint64 to avoid an exponent: 1234567 stays
            // "1234567", while the double overload, with its six significant digits, gives
            // "1.23457e+06".
            return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d);
        }
        default:
            return {};
        }
    }
} // namespace

std::optional<qint64> toInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

LogData tail(LogData data, int tail)
{
    // A negative tail keeps every line. With 10 lines and a tail of 3, mid(7) keeps the last
    // three.
    if (tail >= 0 && data.lines.size() > tail)
        data.lines = data.lines.mid(data.lines.size() - tail);
    return data;
}

LogData parse(const QJsonValue &payload, int tailSize)
{
    LogData data;
    const QJsonValue lines = payload.isObject() ? payload.toObject().value(QLatin1String("lines")) : QJsonValue();
    if (lines.isArray()) {
        data.totalLines = toInt(payload.toObject().value(QLatin1String("totalLines")));
        const QJsonArray array = lines.toArray();
        // Only the tail is turned into texts.
        qsizetype kept = 0;
        // Walks from the newest entry and counts only non-empty ones, so ["a", "", "b"] with a
        // tail of 2 still gives a and b. Prepending restores the oldest-first order.
        for (qsizetype i = array.size() - 1; i >= 0 && kept < tailSize; --i) {
            QString line = textForm(array.at(i));
            if (line.isEmpty())
                continue;
            data.lines.prepend(std::move(line));
            ++kept;
        }
        return data;
    }
    // An object without a "lines" list ends up here as one line of compact JSON; a null payload
    // gives no lines.
    data.lines = splitText(textForm(payload));
    return tail(std::move(data), tailSize);
}

QStringList tailOfText(const QByteArray &body, int tailSize)
{
    QStringList out;
    qsizetype end = body.size();
    while (end > 0 && out.size() < tailSize) {
        // For "a\nb\n" the feed is found at 3 (an empty line, dropped), then at 1 (giving "b"),
        // then not at all: -1 makes start 0 and gives "a". The loop needs end > 0, because a
        // search position of -1 would mean the last byte again.
        const qsizetype feed = body.lastIndexOf('\n', end - 1);
        const qsizetype start = feed + 1;
        // Cutting at a feed byte cannot split a character, since UTF-8 never uses that byte inside
        // a longer sequence.
        QString line = trimmedEnd(QString::fromUtf8(body.constData() + start, end - start));
        if (!line.isEmpty())
            out.prepend(std::move(line));
        end = feed < 0 ? 0 : feed;
    }
    return out;
}

LogData parseBody(const QByteArray &body, int tailSize)
{
    qsizetype first = 0;
    while (first < body.size() && std::isspace(static_cast<unsigned char>(body.at(first))))
        ++first;
    if (first < body.size() && body.at(first) == '{') {
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error == QJsonParseError::NoError && doc.isObject())
            return parse(doc.object(), tailSize);
    }
    // Also reached by a text log whose first line merely starts with "{", once the JSON parse has
    // failed.
    return LogData { tailOfText(body, tailSize), std::nullopt };
}

LineKind kindOf(const QString &line)
{
    // Errors are tested before warnings, so a line with both marks is an Error. The match is
    // case-sensitive: "error" in lower case does not count.
    for (const char *mark : { " ERROR ", "[ERROR]", "Error" }) {
        if (line.contains(QLatin1String(mark)))
            return LineKind::Error;
    }
    for (const char *mark : { " WRN ", " WARN ", "[WARN]", "Warning" }) {
        if (line.contains(QLatin1String(mark)))
            return LineKind::Warning;
    }
    return LineKind::Plain;
}

QString savedFileName(const QString &service, const QDateTime &at)
{
    QString stamp = at.toString(Qt::ISODateWithMs);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return QStringLiteral("log_") + service + QLatin1Char('_') + stamp + QStringLiteral(".txt");
}
} // namespace LogRules
