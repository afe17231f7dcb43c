#pragma once

#include <QJsonObject>
#include <QString>

/// Where a review list item came from; the list marks each item with it under "_source".
enum class ReviewSource { Events, Review, Motion };

inline ReviewSource reviewSourceOf(const QJsonObject &item)
{
    const QString source = item.value(QStringLiteral("_source")).toString();
    if (source == QLatin1String("events"))
        return ReviewSource::Events;
    if (source == QLatin1String("motion"))
        return ReviewSource::Motion;
    return ReviewSource::Review;
}
