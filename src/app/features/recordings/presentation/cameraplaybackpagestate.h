#pragma once

#include "cameradeviceentity.h"
#include "pagestate.h"
#include "playbackrowsmodel.h"
#include "playbackrules.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <chrono>

class CandidateWalk;
class MpvController;

/// Backs CameraPlaybackPage: the playback range, the events and hourly recordings of that range,
/// the player of the video card, and the day timeline's cursor (which follows playback), windows
/// and bars. Opens on the last ten minutes once the page is ready. Only the newest load lands; a
/// play asked for while an open runs is kept and runs as soon as that open ends, so the newest
/// range always wins. `loading` holds while either list of a load is still coming. UI thread only.
class CameraPlaybackPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CameraDeviceEntity camera READ camera WRITE setCamera NOTIFY cameraChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged FINAL)
    Q_PROPERTY(MpvController *player READ player CONSTANT FINAL)

    // Range and playback.
    Q_PROPERTY(QDateTime rangeStart READ rangeStart NOTIFY rangeChanged FINAL)
    Q_PROPERTY(QDateTime rangeEnd READ rangeEnd NOTIFY rangeChanged FINAL)
    Q_PROPERTY(qreal rangeStartEpoch READ rangeStartEpoch NOTIFY rangeChanged FINAL)
    Q_PROPERTY(qreal rangeEndEpoch READ rangeEndEpoch NOTIFY rangeChanged FINAL)
    /// The start of the range that is playing (or being opened), "MM-dd HH:mm:ss".
    Q_PROPERTY(QString playingLabel READ playingLabel NOTIFY playbackChanged FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY playbackChanged FINAL)
    Q_PROPERTY(bool opening READ opening NOTIFY playbackChanged FINAL)
    Q_PROPERTY(SourceMode sourceMode READ sourceMode NOTIFY playbackChanged FINAL)

    // Activity card.
    Q_PROPERTY(PlaybackRowsModel *events READ eventsModel CONSTANT FINAL)
    Q_PROPERTY(PlaybackRowsModel *hours READ hoursModel CONSTANT FINAL)
    Q_PROPERTY(Panel eventsPanel READ eventsPanel NOTIFY listsChanged FINAL)
    Q_PROPERTY(Panel hoursPanel READ hoursPanel NOTIFY listsChanged FINAL)
    Q_PROPERTY(QString eventsError READ eventsError NOTIFY listsChanged FINAL)
    Q_PROPERTY(QString hoursError READ hoursError NOTIFY listsChanged FINAL)
    Q_PROPERTY(LibraryTab libraryTab READ libraryTab WRITE setLibraryTab NOTIFY listsChanged FINAL)

    // Timeline card.
    Q_PROPERTY(QString dayLabel READ dayLabel NOTIFY timelineChanged FINAL)
    Q_PROPERTY(bool dayIsToday READ dayIsToday NOTIFY timelineChanged FINAL)
    Q_PROPERTY(QString cursorLabel READ cursorLabel NOTIFY timelineChanged FINAL)
    Q_PROPERTY(qreal dayValue READ dayValue NOTIFY timelineChanged FINAL)
    Q_PROPERTY(QList<qreal> daySegments READ daySegments NOTIFY timelineChanged FINAL)
    Q_PROPERTY(QList<qreal> dayMarkers READ dayMarkers NOTIFY timelineChanged FINAL)
    Q_PROPERTY(QList<qreal> dayHourTicks READ dayHourTicks NOTIFY timelineChanged FINAL)
    Q_PROPERTY(qreal dayNoon READ dayNoon NOTIFY timelineChanged FINAL)
    Q_PROPERTY(qreal detailValue READ detailValue NOTIFY timelineChanged FINAL)
    Q_PROPERTY(QList<qreal> detailSegments READ detailSegments NOTIFY timelineChanged FINAL)
    Q_PROPERTY(QList<qreal> detailMarkers READ detailMarkers NOTIFY timelineChanged FINAL)
    Q_PROPERTY(QString detailLabel READ detailLabel NOTIFY timelineChanged FINAL)
    Q_PROPERTY(QString detailStartLabel READ detailStartLabel NOTIFY timelineChanged FINAL)
    Q_PROPERTY(QString detailEndLabel READ detailEndLabel NOTIFY timelineChanged FINAL)
    Q_PROPERTY(bool showMinuteDetail MEMBER m_showMinuteDetail NOTIFY timelineChanged FINAL)
    Q_PROPERTY(bool timelineOptionsOpen MEMBER m_timelineOptionsOpen NOTIFY timelineChanged FINAL)
    Q_PROPERTY(int jumpWindow READ jumpWindow WRITE setJumpWindow NOTIFY timelineChanged FINAL)
    Q_PROPERTY(ZoomMode zoomMode READ zoomMode WRITE setZoomMode NOTIFY timelineChanged FINAL)
    Q_PROPERTY(QColor recordingColor READ recordingColor CONSTANT FINAL)
    Q_PROPERTY(QColor eventColor READ eventColor CONSTANT FINAL)
    Q_PROPERTY(int zoomIndex READ zoomIndex WRITE setZoomIndex NOTIFY timelineChanged FINAL)
    Q_PROPERTY(bool dragging READ dragging NOTIFY timelineChanged FINAL)

public:
    enum SourceMode { Auto, Recordings, Preview };
    Q_ENUM(SourceMode)
    enum ZoomMode { Hours2, Hours6, Hours12, Hours24 };
    Q_ENUM(ZoomMode)
    enum LibraryTab { EventsTab, HourlyTab };
    Q_ENUM(LibraryTab)
    enum Panel { Loading, Error, Empty, Rows };
    Q_ENUM(Panel)

    static constexpr std::chrono::milliseconds kEventsTimeLimit { 25000 };
    static constexpr std::chrono::milliseconds kOpenTimeLimit { 20000 };

    explicit CameraPlaybackPageState(QObject *parent = nullptr);
    ~CameraPlaybackPageState() override;

    CameraDeviceEntity camera() const { return m_camera; }
    void setCamera(const CameraDeviceEntity &camera);
    QString title() const;
    MpvController *player() const { return m_player; }

    QDateTime rangeStart() const { return m_rangeStart; }
    QDateTime rangeEnd() const { return m_rangeEnd; }
    qreal rangeStartEpoch() const { return static_cast<qreal>(PlaybackRules::epochSec(m_rangeStart)); }
    qreal rangeEndEpoch() const { return static_cast<qreal>(PlaybackRules::epochSec(m_rangeEnd)); }
    QString playingLabel() const;
    bool playing() const;
    bool opening() const { return m_opening; }
    SourceMode sourceMode() const { return m_sourceMode; }

    PlaybackRowsModel *eventsModel() const { return m_eventsModel; }
    PlaybackRowsModel *hoursModel() const { return m_hoursModel; }
    Panel eventsPanel() const;
    Panel hoursPanel() const;
    QString eventsError() const { return m_eventsError; }
    QString hoursError() const { return m_hoursError; }
    LibraryTab libraryTab() const { return m_libraryTab; }
    void setLibraryTab(LibraryTab tab);

    QString dayLabel() const;
    bool dayIsToday() const;
    QString cursorLabel() const;
    qreal dayValue() const;
    QList<qreal> daySegments() const;
    QList<qreal> dayMarkers() const;
    QList<qreal> dayHourTicks() const { return PlaybackRules::hourTicks(dayStart()); }
    qreal dayNoon() const { return PlaybackRules::noonFraction(dayStart()); }
    qreal detailValue() const;
    QList<qreal> detailSegments() const;
    QList<qreal> detailMarkers() const;
    QString detailLabel() const;
    QString detailStartLabel() const;
    QString detailEndLabel() const;
    int jumpWindow() const { return m_jumpWindow; }
    void setJumpWindow(int seconds);
    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ZoomMode mode);
    bool dragging() const { return m_dragging; }
    static QColor recordingColor() { return QColor::fromRgba(0xFF19A974); }
    static QColor eventColor() { return QColor::fromRgba(0xFFFF8C42); }
    int zoomIndex() const { return m_zoomMode; }
    void setZoomIndex(int index) { setZoomMode(static_cast<ZoomMode>(std::clamp(index, 0, 3))); }
    /// "10m", "1h", "24h": chip labels, the same in every language.
    Q_INVOKABLE static QString durationLabel(int seconds)
    {
        return seconds % 3600 == 0 ? QString::number(seconds / 3600) + QLatin1Char('h')
                                   : QString::number(seconds / 60) + QLatin1Char('m');
    }

    /// Loads the last ten minutes and plays them.
    void start();
    Q_INVOKABLE void applyQuickRange(int seconds);
    Q_INVOKABLE void playYesterday();
    Q_INVOKABLE void playToday();
    Q_INVOKABLE void chooseSource(SourceMode mode);
    Q_INVOKABLE void chooseSourceIndex(int index) { chooseSource(static_cast<SourceMode>(std::clamp(index, 0, 2))); }
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void openEvent(int row);
    Q_INVOKABLE void openHour(int row);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void jumpDay(int delta);
    Q_INVOKABLE void timelineStarted();
    Q_INVOKABLE void dayTimelineMoved(qreal fraction);
    Q_INVOKABLE void detailTimelineMoved(qreal fraction);
    Q_INVOKABLE void timelineEnded();

    // The layout: the wide form from 980 px of content, its video and Activity card sizes.
    Q_INVOKABLE static bool isWide(qreal width) { return width >= 980; }
    Q_INVOKABLE static qreal videoMaxHeight(qreal width) { return width >= 1380 ? 460 : width >= 980 ? 360 : 240; }
    Q_INVOKABLE static qreal activityWidth(qreal width)
    {
        return width >= 1380 ? 440 : std::clamp(0.34 * width, 320.0, 400.0);
    }
    Q_INVOKABLE static qreal panelHeight(qreal windowHeight) { return std::clamp(0.27 * windowHeight, 220.0, 340.0); }

    // For tests: a shorter events limit, the rules' inputs and outputs.
    void setEventsTimeLimit(std::chrono::milliseconds limit) { m_eventsLimit = limit; }
    void setOpenTimeLimit(std::chrono::milliseconds limit) { m_openLimit = limit; }
    void setRange(const QDateTime &start, const QDateTime &end);
    /// Sets the range, reloads and plays.
    void playRange(const QDateTime &start, const QDateTime &end);
    QDateTime cursor() const;
    QDateTime dayStart() const { return PlaybackRules::dayStart(cursor()); }
    PlaybackRules::Range detailWindow() const;
    const QList<PlaybackRules::HourItem> &hourItems() const { return m_hours; }
    const QList<QJsonObject> &eventItems() const { return m_events; }
    /// The URL the player was last given, and the range it belongs to.
    QString openedUrl() const { return m_openedUrl; }
    PlaybackRules::Range playingRange() const { return m_playingRange; }

Q_SIGNALS:
    void cameraChanged();
    void titleChanged();
    void rangeChanged();
    void playbackChanged();
    void listsChanged();
    void timelineChanged();
    /// A load of both lists finished (the newest one).
    void reloaded();

protected:
    void pageReady() override;

private:
    QCoro::Task<> reloadAndPlay();
    QCoro::Task<> loadHourly(LoadTicket ticket);
    QCoro::Task<> loadEvents(LoadTicket ticket);
    QCoro::Task<ApiResult<QList<QJsonObject>>> fetchEvents(qint64 after, qint64 before, int limit);
    void updateLoading() { setLoading(m_eventsLoading || m_hoursLoading); }
    void play();
    void openFinished(bool ok, const QString &failure);
    void setOpening(bool opening);
    QDateTime now() const { return services() ? services()->now() : QDateTime::currentDateTime(); }
    QString cameraName() const;
    void rebuildRows();
    /// The cursor follows the position of the range that plays.
    void followPlayback();

    CameraDeviceEntity m_camera;
    std::chrono::milliseconds m_eventsLimit;
    std::chrono::milliseconds m_openLimit;
    MpvController *m_player = nullptr;

    QDateTime m_rangeStart;
    QDateTime m_rangeEnd;
    std::optional<QDateTime> m_cursor;
    SourceMode m_sourceMode = Auto;
    int m_jumpWindow = 600;
    ZoomMode m_zoomMode = Hours6;
    bool m_dragging = false;
    bool m_showMinuteDetail = false;
    bool m_timelineOptionsOpen = false;
    LibraryTab m_libraryTab = EventsTab;

    bool m_eventsLoading = false;
    bool m_hoursLoading = false;
    QString m_eventsError;
    QString m_hoursError;
    QList<QJsonObject> m_events;
    QList<PlaybackRules::HourItem> m_hours;
    PlaybackRowsModel *m_eventsModel;
    PlaybackRowsModel *m_hoursModel;

    // One open at a time; a newer request waits in m_playPending and runs when it ends.
    bool m_opening = false;
    bool m_playPending = false;
    CandidateWalk *m_walk = nullptr;
    QString m_openedUrl;
    PlaybackRules::Range m_playingRange;
    // A tap on a timeline plays its range from the tapped moment: the moment and its range.
    PlaybackRules::Range m_tapRange;
    QDateTime m_tapAt;
    // Where the file of the open under way starts playing, and whether it plays or waits paused.
    double m_openAt = 0;
    bool m_openResumes = true;
    // Until the player is there, its position is the file's start, not the cursor's.
    std::optional<double> m_seekingTo;
};
