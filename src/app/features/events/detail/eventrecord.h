#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

/// The server's event as it arrives: a JSON object whose values sit under different keys (and in
/// different types) across server versions. The readers pick the first usable key.
class EventRecord
{
public:
    EventRecord() = default;
    explicit EventRecord(QJsonObject object)
        : m_object(std::move(object))
    {
    }

    const QJsonObject &object() const { return m_object; }
    QJsonObject &object() { return m_object; }
    bool isEmpty() const { return m_object.isEmpty(); }

    /// "-" when none.
    QString label() const;
    /// Trimmed, possibly empty.
    QString subLabel() const;
    /// "-" when none.
    QString camera() const;
    std::optional<double> topScore() const;
    /// Scores above 1 arrive as percentages and are brought to 0..1.
    std::optional<double> thumbScore() const;
    /// The value the time row shows, as the server sent it.
    QJsonValue timeValue() const;
    /// Trimmed; non-empty means "already submitted".
    QString plusId() const;
    bool alreadySubmittedToPlus() const { return !plusId().isEmpty(); }
    bool falsePositive() const;
    QString description() const;
    /// Start, the quarters and the end, in epoch seconds; empty without a usable start.
    QList<double> lifeFrameTimes() const;

    /// A JSON object as it is; anything else as an empty one.
    static QJsonObject asMap(const QJsonValue &value);
    /// Epoch seconds as local "yyyy-MM-dd HH:mm:ss"; other values as text; "-" when empty.
    static QString fmtDateTime(const QJsonValue &value);
    /// "88%"; "-" without a score.
    static QString pct(std::optional<double> score);

private:
    QJsonObject m_object;
};
