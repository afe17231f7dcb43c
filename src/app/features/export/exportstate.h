#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>

class AppServices;
class ExportPlaybackWarmup;

/// The exports feature's registrar: what the feature keeps while the application runs, beyond one
/// visit of its page: the list of the last refresh, which a new Exports page shows at once (a
/// logout forgets it) and the video downloads under way. C++ reaches
/// it with `ExportState::of(services)`. Owned by the services.
class ExportState : public QObject
{
    Q_OBJECT

public:
    /// The registrar of `services`, made on first use.
    static ExportState *of(AppServices *services);

    const QList<QJsonObject> &lastItems() const { return m_lastItems; }
    void setLastItems(QList<QJsonObject> items) { m_lastItems = std::move(items); }

    ExportPlaybackWarmup *warmup() const { return m_warmup; }

private:
    friend class AppServices; // builds it in registrar()
    explicit ExportState(AppServices *services);

    QList<QJsonObject> m_lastItems;
    ExportPlaybackWarmup *m_warmup;
};
