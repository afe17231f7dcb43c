#pragma once

#include "pagestate.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class MpvController;

/// Backs EventClipView: the event's clip streamed into one player (opened paused, with the media
/// headers and certificate rule of the configured server, held on its last frame at the end), and
/// saving the clip to a file the user picks. A failure stays in the clip's area: `errorText` is
/// "Play failed: ..." after an open failed, empty otherwise. UI thread only.
class EventClipState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY eventIdChanged FINAL)
    /// The event is loaded and has a clip URL: the first open starts then.
    Q_PROPERTY(bool clipAvailable READ clipAvailable WRITE setClipAvailable NOTIFY clipAvailableChanged FINAL)
    Q_PROPERTY(MpvController *player READ player CONSTANT FINAL)
    Q_PROPERTY(QString url READ url NOTIFY changed FINAL)
    Q_PROPERTY(bool opening READ opening NOTIFY changed FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY changed FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY changed FINAL)
    /// How long an open may take before it counts as failed (a server that stalls).
    Q_PROPERTY(int openLimitMs READ openLimitMs WRITE setOpenLimitMs NOTIFY changed FINAL)

public:
    static constexpr int kDefaultOpenLimitMs = 20000;
    /// A save whose answer pauses longer than this fails.
    static constexpr int kSaveIdleLimitMs = 30000;

    explicit EventClipState(QObject *parent = nullptr);
    ~EventClipState() override;

    QString eventId() const { return m_eventId; }
    void setEventId(const QString &id);
    bool clipAvailable() const { return m_clipAvailable; }
    void setClipAvailable(bool available);

    MpvController *player() const { return m_player; }
    QString url() const { return m_url; }
    bool opening() const { return m_opening; }
    bool saving() const { return m_saving; }
    bool playing() const { return m_playing; }
    int openLimitMs() const { return m_openTimer.interval(); }
    void setOpenLimitMs(int ms);

    /// Opens the clip again from its start, paused.
    Q_INVOKABLE void reopen();
    /// Asks where to save the clip, then downloads it there.
    Q_INVOKABLE void save() { runSave(); }
    /// The properties of the full-screen page: the clip's URL and its media headers.
    Q_INVOKABLE QVariantMap fullscreenProperties() const;

    /// The event screen's two-column rule, for the clip's own layout.
    Q_INVOKABLE bool tabletLayout(qreal windowWidth, qreal windowHeight) const;

Q_SIGNALS:
    void eventIdChanged();
    void clipAvailableChanged();
    void changed();

protected:
    void pageReady() override;

private:
    void maybeOpen();
    void openFinished(const QString &failure);
    QCoro::Task<> runSave();
    QString clipUrl() const;

    // The first open waits for QML to have set every property.
    bool m_ready = false;
    QString m_eventId;
    bool m_clipAvailable = false;
    MpvController *m_player = nullptr;
    QString m_url;
    bool m_opening = false;
    bool m_saving = false;
    bool m_playing = false;
    // The furthest position and the longest length the open clip has shown.
    double m_furthest = 0;
    double m_longest = 0;
    QTimer m_openTimer;
};
