#pragma once

#include "applocalizations.h"
#include "appservices.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MpvController;

/// Backs EventClipView: the event's clip streamed into one player (opened paused, with the media
/// headers and certificate rule of the configured server), play/pause that answers at once, and
/// saving the clip to a file the user picks. A failure stays in the clip's area. UI thread only.
class EventClipState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(
        AppLocalizations *localizations READ localizations WRITE setLocalizations NOTIFY localizationsChanged FINAL)
    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY eventIdChanged FINAL)
    /// The event is loaded and has a clip URL: the first open starts then.
    Q_PROPERTY(bool clipAvailable READ clipAvailable WRITE setClipAvailable NOTIFY clipAvailableChanged FINAL)
    Q_PROPERTY(MpvController *player READ player CONSTANT FINAL)
    Q_PROPERTY(QString url READ url NOTIFY changed FINAL)
    Q_PROPERTY(bool opening READ opening NOTIFY changed FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY changed FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY changed FINAL)
    /// "Play failed: ..." after an open failed; empty otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed FINAL)
    /// How long an open may take before it counts as failed (a server that stalls).
    Q_PROPERTY(int openLimitMs READ openLimitMs WRITE setOpenLimitMs NOTIFY changed FINAL)

public:
    static constexpr int kDefaultOpenLimitMs = 20000;
    /// A save whose answer pauses longer than this fails.
    static constexpr int kSaveIdleLimitMs = 30000;

    explicit EventClipState(QObject *parent = nullptr);
    ~EventClipState() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    AppLocalizations *localizations() const { return m_localizations; }
    void setLocalizations(AppLocalizations *localizations);
    QString eventId() const { return m_eventId; }
    void setEventId(const QString &id);
    bool clipAvailable() const { return m_clipAvailable; }
    void setClipAvailable(bool available);

    MpvController *player() const { return m_player; }
    QString url() const { return m_url; }
    bool opening() const { return m_opening; }
    bool saving() const { return m_saving; }
    bool playing() const { return m_playing; }
    QString errorText() const { return m_errorText; }
    int openLimitMs() const { return m_openTimer.interval(); }
    void setOpenLimitMs(int ms);

    /// Opens the clip again from its start, paused.
    Q_INVOKABLE void reopen();
    /// Flips the shown state at once, then asks the player.
    Q_INVOKABLE void togglePlay();
    /// Asks where to save the clip, then downloads it there.
    Q_INVOKABLE void save() { runSave(); }
    /// The properties of the full-screen page: the clip's URL and its media headers.
    Q_INVOKABLE QVariantMap fullscreenProperties() const;

    /// The event screen's two-column rule, for the clip's own layout.
    Q_INVOKABLE bool tabletLayout(qreal windowWidth, qreal windowHeight) const;

Q_SIGNALS:
    void servicesChanged();
    void localizationsChanged();
    void eventIdChanged();
    void clipAvailableChanged();
    void changed();
    /// A transient message for the clip's snack bar.
    void message(const QString &text);

private:
    void maybeOpen();
    void openFinished(const QString &failure);
    QCoro::Task<> runSave();
    QString text(const char *key) const;
    std::shared_ptr<FrigateApiClient> client() const;
    QString clipUrl() const;

    QPointer<AppServices> m_services;
    QPointer<AppLocalizations> m_localizations;
    QString m_eventId;
    bool m_clipAvailable = false;
    MpvController *m_player = nullptr;
    QString m_url;
    bool m_opening = false;
    bool m_saving = false;
    bool m_playing = false;
    bool m_ended = false;
    QString m_errorText;
    QTimer m_openTimer;
    // Cleared first when this state goes: a save resuming after that touches nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
