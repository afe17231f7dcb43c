#pragma once

#include "reviewsource.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class AppServices;
struct ReviewItem;

/// The cover picture addresses of a review list item, in the order they are tried: the server
/// keeps pictures under paths that differ by item kind and server version.
namespace ReviewThumbCandidates
{
/// The base of the current client's HTTP connection, or "" without a client.
QString baseOf(const AppServices *services);
/// `path` behind `base` (one slash between them); full http(s) addresses unchanged.
QString absUrl(const QString &base, const QString &path);
/// `start_time`, else `start`, when it is a number.
std::optional<double> startOf(const QJsonObject &item);
/// What the candidates are built from.
struct Parts {
    QString id; // trimmed
    QString camera; // trimmed
    std::optional<double> start;
    // A review item's object: the picture paths it names for itself and in its data are read when
    // the candidates are built, not for every item of a load.
    QJsonObject pictureSource;

    bool operator==(const Parts &other) const;
};
Parts partsOf(const QJsonObject &item, ReviewSource source);
/// The same from what the review list kept of the item.
Parts partsOf(const ReviewItem &item);
/// Every candidate for an item from `source`, duplicates removed; ids and camera names are
/// percent-encoded into the paths.
QStringList build(const Parts &parts, ReviewSource source, const QString &base);
QStringList build(const QJsonObject &item, ReviewSource source, const QString &base);
/// The source an item carries under "_source" ("events", "motion"; anything else is a review item).
ReviewSource sourceOf(const QJsonObject &item);
/// build() with the source the item carries under "_source".
QStringList forItem(const QJsonObject &item, const QString &base);
} // namespace ReviewThumbCandidates
