/*
 * Builds the explorer's HTTP requests as plain values; nothing is sent from here and no state is
 * kept between calls. The list takes its query from the chosen filters, and the delete request
 * comes back empty when its id gives no path.
 */
#include "explorerequests.h"

#include "apirequests.h"

#include <QRandomGenerator>

namespace ExploreRequests
{
HttpRequest warmUp()
{
    HttpRequest request;
    request.path = QStringLiteral("/api/version");
    return request;
}

HttpRequest events(const ExploreEvents::Filters &filters)
{
    HttpRequest request;
    request.path = QStringLiteral("/api/events");
    request.query = ExploreEvents::query(filters);
    return request;
}

std::optional<HttpRequest> deleteEvent(const QString &id)
{
    // The path is checked before a request exists, so a refused id can never become a DELETE on
    // some other address.
    const auto path = ApiRequests::path(QStringLiteral("/api/events/%1"), { id });
    if (!path)
        return std::nullopt;
    HttpRequest request;
    request.method = QByteArrayLiteral("DELETE");
    request.path = *path;
    return request;
}

HttpRequest recogniseFace(const QByteArray &bytes, const QString &fileName, const QByteArray &field)
{
    // 64 random bits in hexadecimal make it very unlikely that the boundary also occurs in the
    // picture's bytes, which would end the part early.
    const QByteArray boundary = "----explore" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray safeName = fileName.toUtf8();
    // A quote or line break would end the quoted name or the header line: a"b.jpg is sent as
    // a%22b.jpg.
    safeName.replace('"', "%22").replace('\r', "").replace('\n', "");
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + field + "\"; filename=\"" + safeName + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";
    HttpRequest request;
    request.method = ApiRequests::kPost;
    request.path = QStringLiteral("/api/faces/recognize");
    request.body = body;
    request.contentType = "multipart/form-data; boundary=" + boundary;
    return request;
}
} // namespace ExploreRequests
