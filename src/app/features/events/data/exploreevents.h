#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

/// The explorer's reading of the server's event list: tolerant value readers, the query, the
/// filters applied on the client, the texts of tiles and the top bar, and the cover candidates.
/// Plain functions of their inputs, so the page state and its tests share them.
namespace ExploreEvents
{
QString id(const QJsonObject &event);
QString camera(const QJsonObject &event);
QString label(const QJsonObject &event);
/// `start_time`, else `start`; seconds (with fraction) to whole milliseconds, local time.
std::optional<QDateTime> startTime(const QJsonObject &event);
std::optional<QDateTime> endTime(const QJsonObject &event);
/// Milliseconds: `duration`, else `data.duration` (number or numeric text), else end - start.
std::optional<qint64> durationMs(const QJsonObject &event);
std::optional<double> score(const QJsonObject &event);
QString subLabel(const QJsonObject &event);
bool hasClip(const QJsonObject &event);

/// The filters the user chose.
struct Filters {
    std::optional<QDate> day;
    QSet<QString> cameras;
    QString label;
};

inline constexpr int kLimit = 1200;
QList<QPair<QString, QString>> query(const Filters &filters);
bool passes(const Filters &filters, const QJsonObject &event);
/// An event as the list shows it, with its trimmed id read once.
struct Shown {
    QString id;
    QJsonObject event;
};
/// The objects of a list body, without blank or repeated ids, filtered, newest first.
QList<Shown> shownEvents(const Filters &filters, const QJsonValue &body);

QString durationText(qint64 ms);
QString timeText(const std::optional<QDateTime> &time, const QString &dash);
QString dayText(const std::optional<QDate> &day);

/// Camera names: trimmed, no blanks, no repeats, sorted by character codes.
QStringList cleanNames(const QStringList &names);
/// The enabled cameras of a server configuration.
QStringList enabledCameras(const QJsonObject &config);

/// "base" + "/" + path unless the path is already absolute.
QString absoluteUrl(const QString &base, const QString &path);
/// The cover picture addresses of an event, in the order they are tried. Ids and camera names go
/// into their own path segments, percent-encoded.
QStringList coverCandidates(const QString &base, const QJsonObject &event);
} // namespace ExploreEvents
