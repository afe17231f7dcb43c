/*
 * Converts the server's statistics and storage objects into display-ready cards. Each builder
 * picks its branch, walks the entries and formats the figures through StatusValues, so the cards
 * carry finished text and a bar share instead of raw numbers. Nothing is kept between calls.
 * Absent branches become empty objects, which makes the loops run zero times and the result an
 * empty list. Detectors, processes and cameras also look up their process ids in the shared
 * "cpu_usages" branch.
 */
#include "statuscards.h"

#include "statusvalues.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace StatusValues;

namespace StatusCards
{
namespace
{
    QJsonObject branch(const QJsonObject &object, const char *key)
    {
        // An absent key or a value of another type gives an empty object, so calls can be nested
        // without checks in between.
        return asMap(object.value(QLatin1String(key)));
    }

    QString percentOf(std::optional<double> value)
    {
        return percent(value);
    }

    QString textOrDash(const QJsonValue &value)
    {
        // The server's text is kept as it comes, so "12 %" appears unchanged. An empty string
        // stays empty; just null and absent values turn into the dash.
        return value.isUndefined() || value.isNull() ? kDash : textOf(value);
    }

    StatusCard titled(const QString &key)
    {
        StatusCard card;
        card.key = key;
        // The key doubles as the title: the entry's name in the JSON is what the card is headed
        // with.
        card.title = key;
        return card;
    }

    StatusCard metric(const QString &key, QStringList labels, QStringList values)
    {
        StatusCard card = titled(key);
        card.labels = std::move(labels);
        card.values = std::move(values);
        return card;
    }

    double clampedFill(std::optional<double> share)
    {
        const double fill = share.value_or(0) / 100.0;
        // A missing share gives 0, 42 gives 0.42 and 150 is held at 1. The finite check must come
        // before the clamp, because std::clamp lets NaN through.
        return std::isfinite(fill) ? std::clamp(fill, 0.0, 1.0) : 0.0;
    }
} // namespace

QList<StatusCard> temperatures(const QJsonObject &stats, const Texts &tr)
{
    const QJsonObject temps = branch(branch(stats, "service"), "temperatures");
    QList<StatusCard> out;
    for (auto it = temps.begin(); it != temps.end(); ++it) {
        // fixed1 accepts negative values, so a reading of -3.25 is still shown as a temperature
        // and not as a dash.
        out << metric(it.key(),
            { tr(QStringLiteral("status.temp")) },
            { fixed1(asNum(it.value()), QStringLiteral("°C")) });
    }
    return out;
}

QList<StatusCard> detectors(const QJsonObject &stats, const Texts &tr)
{
    const QJsonObject all = branch(stats, "detectors");
    const QJsonObject usages = branch(stats, "cpu_usages");
    QList<StatusCard> out;
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject detector = asMap(it.value());
        // The choice depends on the key being there, not on its value: a null "inference_speed"
        // shows a dash even when "inference" holds a number.
        const QJsonValue speed = detector.contains(QLatin1String("inference_speed"))
            ? detector.value(QLatin1String("inference_speed"))
            : detector.value(QLatin1String("inference"));
        // A detector that names its process shows that process's usage.
        const auto [cpu, mem] = pidUsage(usages, detector.value(QLatin1String("pid")));
        out << metric(it.key(),
            { tr(QStringLiteral("status.inference")),
                tr(QStringLiteral("status.cpu")),
                tr(QStringLiteral("status.memory")) },
            { fmtMs(speed), percentOf(cpu), percentOf(mem) });
    }
    return out;
}

QList<StatusCard> gpus(const QJsonObject &stats, const Texts &tr)
{
    const QJsonObject all = branch(stats, "gpu_usages");
    QList<StatusCard> out;
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject gpu = asMap(it.value());
        // Both figures go through as text, without rounding or an added unit, unlike the
        // percentages of the other cards.
        out << metric(it.key(),
            { tr(QStringLiteral("status.gpuUsage")), tr(QStringLiteral("status.gpuMemory")) },
            { textOrDash(gpu.value(QLatin1String("gpu"))), textOrDash(gpu.value(QLatin1String("mem"))) });
    }
    return out;
}

QList<StatusCard> processes(const QJsonObject &stats, const Texts &tr)
{
    const QJsonObject all = branch(stats, "processes");
    const QJsonObject usages = branch(stats, "cpu_usages");
    QList<StatusCard> out;
    for (auto it = all.begin(); it != all.end(); ++it) {
        // An entry that is not an object, or has no pid, yields two empty optionals; the card is
        // still listed, with dashes.
        const auto [cpu, mem] = pidUsage(usages, asMap(it.value()).value(QLatin1String("pid")));
        out << metric(it.key(),
            { tr(QStringLiteral("status.cpu")), tr(QStringLiteral("status.memory")) },
            { percentOf(cpu), percentOf(mem) });
    }
    return out;
}

QList<StatusCard> mounts(const QJsonObject &stats, const Texts &tr)
{
    const QJsonObject all = branch(branch(stats, "service"), "storage");
    QList<StatusCard> out;
    for (const QString &path : orderedMounts(all)) {
        const QJsonObject mount = asMap(all.value(path));
        const auto total = asNum(mount.value(QLatin1String("total")));
        const auto used = asNum(mount.value(QLatin1String("used")));
        const auto free = asNum(mount.value(QLatin1String("free")));
        // Sizes are MiB; a used figure above the total is shown as it is, the bar stops full.
        const double share = total && used && *total > 0 ? *used / *total * 100 : 0;
        StatusCard card = titled(path);
        // With 512 used of 2048 the share is 25, giving "25.0%" and a bar of 0.25. A missing
        // figure or a total of 0 leaves the share at 0, so the text reads "0.0%" and not a dash.
        card.percentText = percentOf(share);
        card.fill = clampedFill(share);
        // Each side text stays empty when its figure is absent. The product is a double, so large
        // disks cannot overflow an integer; 1536 MiB comes out as "1.50 GiB".
        if (used)
            card.leftText = tr(QStringLiteral("status.used")).arg(fmtBytes(*used * 1024 * 1024));
        if (free)
            card.rightText = tr(QStringLiteral("status.free")).arg(fmtBytes(*free * 1024 * 1024));
        out << card;
    }
    return out;
}

QList<StatusCard> cameraStorage(const QJsonObject &storage)
{
    QList<StatusCard> out;
    for (const QString &name : sortedKeys(storage)) {
        const QJsonObject camera = asMap(storage.value(name));
        const auto usage = usageGiB(camera.value(QLatin1String("usage")));
        const auto bandwidth = asNum(camera.value(QLatin1String("bandwidth")));
        StatusCard card = titled(name);
        // The values are usage, then bandwidth, and the labels stay empty because this builder
        // gets no text lookup. Code that shows these cards has to rely on that order.
        card.values = { fixedOrDash(usage, 2, QStringLiteral(" GiB"), true),
            fixedOrDash(bandwidth, 1, QStringLiteral(" MiB/hr"), true) };
        // The bar follows the server's own percentage; it is not derived from the usage shown
        // beside it.
        card.fill = clampedFill(asNum(camera.value(QLatin1String("usage_percent"))));
        out << card;
    }
    return out;
}

QList<StatusCard> cameras(const QJsonObject &stats, const Texts &tr)
{
    const QJsonObject all = branch(stats, "cameras");
    const QJsonObject usages = branch(stats, "cpu_usages");
    // The order must match the process, capture and FFmpeg labels set below, since rows are paired
    // by position.
    static constexpr std::array<const char *, 3> pidKeys { "pid", "capture_pid", "ffmpeg_pid" };
    QList<StatusCard> out;
    for (const QString &name : sortedKeys(all)) {
        const QJsonObject camera = asMap(all.value(name));
        StatusCard card = titled(name);
        // Here the values are frame rate and detection rate, so they do not pair with the labels,
        // which name the process rows.
        card.values = { fixedOrDash(cameraFps(camera), 1, {}, true), fixedOrDash(detectionFps(camera), 1, {}, true) };
        card.labels = { tr(QStringLiteral("status.process")),
            tr(QStringLiteral("status.capture")),
            tr(QStringLiteral("status.ffmpeg")) };
        for (const char *key : pidKeys) {
            const QJsonValue pid = camera.value(QLatin1String(key));
            const QString pidText = textOf(pid);
            const auto [cpu, mem] = pidUsage(usages, pid);
            // All three columns grow in every pass, even for a missing pid, which keeps row n of
            // each in line with label n.
            card.pids << QStringLiteral("pid ") + (pidText.isEmpty() ? kDash : pidText);
            card.cpus << percentOf(cpu);
            card.mems << percentOf(mem);
        }
        out << card;
    }
    return out;
}
} // namespace StatusCards
