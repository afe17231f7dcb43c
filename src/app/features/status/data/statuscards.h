#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// One card of the status page, whatever its kind: a titled list of label/value rows (metrics,
/// camera tiles and process rows), and a bar with its texts (mounts, per-camera storage).
struct StatusCard {
    QString key;
    QString title;
    QStringList labels;
    QStringList values;
    // A camera card's process rows: "pid …", CPU and memory columns, in the order of `labels`.
    QStringList pids;
    QStringList cpus;
    QStringList mems;
    QString percentText;
    double fill = 0; // the bar, 0 … 1
    QString leftText;
    QString rightText;

    bool operator==(const StatusCard &) const = default;
};

/// Builds the status page's cards from the server's objects. Missing or malformed branches give
/// no card or a dash, never a failure.
namespace StatusCards
{
using Texts = std::function<QString(const QString &key)>;

QList<StatusCard> temperatures(const QJsonObject &stats, const Texts &tr);
QList<StatusCard> detectors(const QJsonObject &stats, const Texts &tr);
QList<StatusCard> gpus(const QJsonObject &stats, const Texts &tr);
QList<StatusCard> processes(const QJsonObject &stats, const Texts &tr);
QList<StatusCard> mounts(const QJsonObject &stats, const Texts &tr);
QList<StatusCard> cameraStorage(const QJsonObject &storage);
QList<StatusCard> cameras(const QJsonObject &stats, const Texts &tr);
} // namespace StatusCards
