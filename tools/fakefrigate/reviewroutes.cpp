// Motion history of the review list.
#include "reviewroutes.h"

#include "fakefrigateserver.h"

#include <QDateTime>
#include <QJsonObject>

#include <algorithm>
#include <array>

namespace FakeReviewDay
{
QJsonArray motionFor(const QString &camera, double after, double before, int everySeconds)
{
    QJsonArray out;
    if (everySeconds <= 0)
        return out;
    for (double start = after + 30; start < before; start += everySeconds) {
        out << QJsonObject { { QStringLiteral("id"), QStringLiteral("%1-%2").arg(camera).arg(start, 0, 'f', 1) },
            { QStringLiteral("start_time"), start },
            { QStringLiteral("end_time"), start + 12.5 },
            { QStringLiteral("motion"), 34 },
            { QStringLiteral("objects"), 0 } };
    }
    return out;
}

Day busyDay(const QDate &day, const QStringList &cameras, int total)
{
    Day out;
    if (cameras.isEmpty() || total <= 0)
        return out;
    const double start = static_cast<double>(day.startOfDay().toSecsSinceEpoch());
    const double length = static_cast<double>(day.addDays(1).startOfDay().toSecsSinceEpoch()) - start;
    const int perSource = total / 3;
    const double step = length / perSource;
    static constexpr std::array<const char *, 4> labels { "person", "car", "dog", "bicycle" };
    for (int i = 0; i < perSource; ++i) {
        const double t = start + length - (i + 0.5) * step; // newest first, as the server sends
        const QString &camera = cameras[i % cameras.size()];
        const QString label = QLatin1String(labels[i % 4]);
        const QString eventId = QStringLiteral("%1-ev%2").arg(t, 0, 'f', 6).arg(i);
        out.events << QJsonObject { { QStringLiteral("id"), eventId },
            { QStringLiteral("camera"), camera },
            { QStringLiteral("label"), label },
            { QStringLiteral("start_time"), t },
            { QStringLiteral("end_time"), t + 20 },
            { QStringLiteral("data"), QJsonObject { { QStringLiteral("type"), QStringLiteral("object") } } } };
        out.reviews << QJsonObject { { QStringLiteral("id"), QStringLiteral("%1-rv%2").arg(t, 0, 'f', 6).arg(i) },
            { QStringLiteral("camera"), camera },
            { QStringLiteral("start_time"), t + 0.3 },
            { QStringLiteral("end_time"), t + 25 },
            { QStringLiteral("severity"), i % 3 == 0 ? QStringLiteral("alert") : QStringLiteral("detection") },
            { QStringLiteral("has_been_reviewed"), i % 5 == 0 },
            { QStringLiteral("data"),
                QJsonObject { { QStringLiteral("objects"), QJsonArray { label } },
                    { QStringLiteral("detections"), QJsonArray { eventId } } } } };
    }
    const int motionPerCamera = (total - 2 * perSource) / static_cast<int>(cameras.size());
    for (const QString &camera : cameras)
        out.motion.insert(camera,
            motionFor(camera, start, start + length, static_cast<int>(length / std::max(1, motionPerCamera))));
    return out;
}
} // namespace FakeReviewDay

void FakeFrigateServer::installReviewRoutes()
{
    // Three segments an hour per camera over the asked range.
    route("GET", QStringLiteral("/api/([^/]+)/histories"), [](const FakeRequest &r) {
        const QString camera = r.segment(2);
        const double after = r.queryValue(QStringLiteral("after")).toDouble();
        const double before = r.queryValue(QStringLiteral("before")).toDouble();
        return FakeResponse::json(FakeReviewDay::motionFor(camera, after, before, 1200));
    });
}
