#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

/// The server's log of one service as the logs page keeps it: the last lines only, oldest first,
/// and the total the server reports (none for a plain-text log).
struct LogData {
    QStringList lines;
    std::optional<qint64> totalLines;
    bool operator==(const LogData &) const = default;
};

namespace LogRules
{
enum class LineKind { Plain, Warning, Error };

/// A JSON object whose "lines" is a list gives those lines (blank ones kept, empty ones dropped)
/// and its "totalLines"; anything else is read as text, split at line feeds, each line's trailing
/// white space (a carriage return with it) cut and empty lines dropped.
LogData parse(const QJsonValue &payload, int tail);
/// The whole answer as it came: a body that starts with "{" is read as JSON first; a text body
/// is read from its end, so only the last `tail` lines are ever decoded. Slow for a large JSON
/// body: call it off the UI thread.
LogData parseBody(const QByteArray &body, int tail);
/// The last `tail` lines of a text body, found by walking back from its end.
QStringList tailOfText(const QByteArray &body, int tail);
LogData tail(LogData data, int tail);
/// An integer as itself, another number as its integer part, a text spelling an integer; else none.
std::optional<qint64> toInt(const QJsonValue &value);
LineKind kindOf(const QString &line);
/// "log_<service>_<local time to the millisecond>.txt", with no ":" (names without one are valid
/// on every file system).
QString savedFileName(const QString &service, const QDateTime &at);
} // namespace LogRules
