#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class FakeFrigateServer;

/// Registers the export routes on `server` (its FakeExports child holds their state).
void installExportRoutes(FakeFrigateServer *server);

/// The fake server's exports: the list, one export, creating, renaming and deleting them, their
/// thumbnails and their videos (a short H.264 MP4 that ffmpeg makes on first use). A child of the
/// server: tests reach it with FakeExports::of(server).
class FakeExports : public QObject
{
    Q_OBJECT

public:
    explicit FakeExports(FakeFrigateServer *server);
    static FakeExports *of(const FakeFrigateServer &server);

    /// Replaces the seeded exports.
    void setExports(const QList<QJsonObject> &exports);
    QList<QJsonObject> exports();
    /// The exports' MP4, empty when ffmpeg failed.
    QByteArray mp4();
    /// A small JPEG (or WebP) picture in a colour.
    static QByteArray picture(const char *format, const QString &colour = QStringLiteral("#3060c0"));

private:
    void install();
    void seed();

    FakeFrigateServer *m_server;
    QList<QJsonObject> m_exports;
    bool m_seeded = false;
};
