#pragma once

#include "exploreevents.h"
#include "httprequest.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// The explorer's own requests, built here and sent on the page's scope under the client's login
/// rules.
namespace ExploreRequests
{
/// A cheap request whose answer does not matter: it brings the session up before the list.
HttpRequest warmUp();
/// The event list for the chosen filters.
HttpRequest events(const ExploreEvents::Filters &filters);
/// Nothing for an id that cannot stand in one path segment.
std::optional<HttpRequest> deleteEvent(const QString &id);
/// The picture as a multipart upload under `field`: servers have named it "file" or "image".
HttpRequest recogniseFace(const QByteArray &bytes, const QString &fileName, const QByteArray &field);
} // namespace ExploreRequests
