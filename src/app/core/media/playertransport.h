#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class MpvController;

/// What the controls over a file player show and do: play/pause (play at the end starts again from
/// the start), the position and length, a seek bar that seeks on release, and a bar that hides
/// itself two seconds into playback. Made by the PlayerControls view for the player it is given.
/// UI thread only.
class PlayerTransport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvController *player READ player WRITE setPlayer NOTIFY playerChanged FINAL)
    /// The owner is opening media: play/pause does nothing meanwhile.
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY changed FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY changed FINAL)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed FINAL)
    Q_PROPERTY(bool canSeek READ canSeek NOTIFY changed FINAL)
    Q_PROPERTY(qreal maxMs READ maxMs NOTIFY changed FINAL)
    Q_PROPERTY(qreal valueMs READ valueMs NOTIFY changed FINAL)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed FINAL)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed FINAL)
    Q_PROPERTY(QColor foreground READ foreground CONSTANT FINAL)
    Q_PROPERTY(QColor fadeStart READ fadeStart CONSTANT FINAL)
    Q_PROPERTY(QColor fadeMiddle READ fadeMiddle CONSTANT FINAL)
    Q_PROPERTY(QColor fadeEnd READ fadeEnd CONSTANT FINAL)

public:
    static constexpr std::chrono::milliseconds kHideDelay { 2000 };
    static constexpr qint64 kEndSlackMs = 250;

    explicit PlayerTransport(QObject *parent = nullptr);

    MpvController *player() const { return m_player; }
    void setPlayer(MpvController *player);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    bool playing() const { return m_playing; }
    bool controlsVisible() const { return m_controlsVisible; }
    bool canSeek() const { return hasDuration(); }
    /// The length in whole milliseconds, at least 1 (1 while none is known).
    qreal maxMs() const;
    /// The position (or where the thumb is dragged), within 0 .. maxMs.
    qreal valueMs() const;
    QString positionText() const { return fmtClock(m_positionMs); }
    QString durationText() const { return fmtClock(hasDuration() ? m_durationMs : 0); }
    static QColor foreground() { return QColor::fromRgba(0xFFFFFFFF); }
    static QColor fadeStart() { return QColor::fromRgba(0x00000000); }
    static QColor fadeMiddle() { return QColor::fromRgba(0x8C000000); }
    static QColor fadeEnd() { return QColor::fromRgba(0xB8000000); }

    /// MM:SS below an hour, else H:MM:SS; whole units.
    static QString fmtClock(qint64 ms);

    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void toggleControls();
    Q_INVOKABLE void seekStarted();
    Q_INVOKABLE void seekMoved(qreal ms);
    Q_INVOKABLE void seekReleased(qreal ms);

Q_SIGNALS:
    void playerChanged();
    void changed();

private:
    bool hasDuration() const { return m_durationMs >= 1; }
    void showControls();
    void armAutoHide();

    QPointer<MpvController> m_player;
    bool m_busy = false;
    bool m_playing = false;
    bool m_controlsVisible = true;
    bool m_seeking = false;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    QTimer m_hideTimer;
};
