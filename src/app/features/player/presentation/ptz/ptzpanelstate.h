#pragma once

#include "pagestate.h"
#include "ptztabstate.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

/// Backs PtzPanel: turns presses into PTZ commands (moves, zoom, speed, presets, stops), runs the
/// hold repeats, decides which controls are enabled from the camera's PTZ information, and gives
/// the panel its sizes. Commands go to `sink` (and out through commandIssued()); the panel never
/// waits for one. A move or zoom still running when the panel goes away or is hidden is stopped.
/// `loading` and the PTZ information follow the sink's.
class PtzPanelState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PtzTabState *sink READ sink WRITE setSink NOTIFY sinkChanged FINAL)
    // The camera's PTZ information as the tab holds it.
    Q_PROPERTY(bool infoPresent READ infoPresent NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool hasPT READ hasPT NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool hasZ READ hasZ NOTIFY infoChanged FINAL)
    Q_PROPERTY(QStringList presets READ presets NOTIFY infoChanged FINAL)
    /// False while the panel is hidden or out of its window: a running move or zoom stops.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged FINAL)

    Q_PROPERTY(qreal speed READ speed WRITE setSpeed NOTIFY speedChanged FINAL)
    Q_PROPERTY(int speedPercent READ speedPercent NOTIFY speedChanged FINAL)
    Q_PROPERTY(bool stepMode READ stepMode NOTIFY stepModeChanged FINAL)
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged FINAL)

    Q_PROPERTY(bool padEnabled READ padEnabled NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool controlsEnabled READ controlsEnabled NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool sheetPadEnabled READ sheetPadEnabled NOTIFY infoChanged FINAL)
    Q_PROPERTY(QStringList shownPresets READ shownPresets NOTIFY infoChanged FINAL)
    Q_PROPERTY(QString modePill READ modePill NOTIFY stepModeChanged FINAL)
    Q_PROPERTY(QString speedPill READ speedPill NOTIFY speedChanged FINAL)
    Q_PROPERTY(QString ptPill READ ptPill NOTIFY infoChanged FINAL)
    Q_PROPERTY(QString zoomPill READ zoomPill NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool showZoomTip READ showZoomTip NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool showPtTip READ showPtTip NOTIFY infoChanged FINAL)

    // Geometry: the panel writes its size, the state answers with the pad and strip metrics.
    Q_PROPERTY(qreal panelWidth READ panelWidth WRITE setPanelWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal panelHeight READ panelHeight WRITE setPanelHeight NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal stripWidth READ stripWidth WRITE setStripWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool compact READ compact NOTIFY geometryChanged FINAL)
    Q_PROPERTY(int padGap READ padGap NOTIFY geometryChanged FINAL)
    Q_PROPERTY(int padButtonWidth READ padButtonWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(int padButtonHeight READ padButtonHeight NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool stripWraps READ stripWraps NOTIFY geometryChanged FINAL)

public:
    static constexpr int kMoveRepeatMs = 160;
    static constexpr int kZoomRepeatMs = 180;
    static constexpr int kStepStopMs = 260;
    static constexpr int kStepZoomStopMs = 300;
    static constexpr int kMaxPresets = 18;
    static constexpr int kCompactBelow = 520;
    static constexpr int kStripOneRowFrom = 260;

    explicit PtzPanelState(QObject *parent = nullptr);
    ~PtzPanelState() override;

    PtzTabState *sink() const { return m_sink; }
    void setSink(PtzTabState *sink);
    bool infoPresent() const { return m_infoPresent; }
    bool hasPT() const { return m_hasPT; }
    bool hasZ() const { return m_hasZ; }
    QStringList presets() const { return m_presets; }
    bool active() const { return m_active; }
    void setActive(bool active);

    qreal speed() const { return m_speed; }
    void setSpeed(qreal speed);
    int speedPercent() const;
    bool stepMode() const { return m_stepMode; }
    bool holding() const { return m_repeat.isActive(); }

    bool padEnabled() const { return !loading() && (!m_infoPresent || m_hasPT); }
    bool controlsEnabled() const { return !loading(); }
    bool sheetPadEnabled() const { return !(m_infoPresent && !m_hasPT); }
    QStringList shownPresets() const { return m_infoPresent ? m_presets.mid(0, kMaxPresets) : QStringList(); }
    QString modePill() const { return m_stepMode ? QStringLiteral("STEP") : QStringLiteral("CONT"); }
    QString speedPill() const { return QStringLiteral("SPD %1%").arg(speedPercent()); }
    QString ptPill() const;
    QString zoomPill() const;
    bool showZoomTip() const { return m_infoPresent && !m_hasZ; }
    bool showPtTip() const { return m_infoPresent && !m_hasPT; }

    qreal panelWidth() const { return m_panelWidth; }
    void setPanelWidth(qreal width);
    qreal panelHeight() const { return m_panelHeight; }
    void setPanelHeight(qreal height);
    qreal stripWidth() const { return m_stripWidth; }
    void setStripWidth(qreal width);
    bool compact() const { return m_panelHeight < kCompactBelow; }
    int padGap() const { return compact() ? 10 : 12; }
    int padButtonWidth() const;
    int padButtonHeight() const { return compact() ? 44 : 48; }
    bool stripWraps() const { return m_stripWidth < kStripOneRowFrom; }

    /// "SPEED_" and the speed in percent.
    QString speedCommand() const;

    Q_INVOKABLE void startHoldMove(const QString &command);
    Q_INVOKABLE void endHoldMove();
    Q_INVOKABLE void dpadTap(const QString &command);
    Q_INVOKABLE void tapStepMove(const QString &command);
    Q_INVOKABLE void startZoom(bool zoomIn);
    Q_INVOKABLE void stopZoom();
    /// The stop buttons: ends every repeat with a STOP, then one more STOP.
    Q_INVOKABLE void stopAction();
    Q_INVOKABLE void chooseStepMode(bool step);
    Q_INVOKABLE void goToPreset(const QString &name);
    /// The sheet's STOP button: one STOP.
    Q_INVOKABLE void sheetStop();

Q_SIGNALS:
    void sinkChanged();
    void infoChanged();
    void activeChanged();
    void speedChanged();
    void stepModeChanged();
    void holdingChanged();
    void geometryChanged();
    /// Every command, as it is handed to the sink.
    void commandIssued(const QString &command);

private:
    void followSink();
    void send(const QString &command);
    void stopRepeat(bool sendStop);
    void sendStopIfMoving();

    QPointer<PtzTabState> m_sink;
    bool m_infoPresent = false;
    bool m_hasPT = false;
    bool m_hasZ = false;
    QStringList m_presets;
    bool m_active = true;
    qreal m_speed = 0.6;
    bool m_stepMode = false;
    QTimer m_repeat;
    QTimer m_stepZoomStop;
    QString m_heldCommand;
    QString m_repeatCommand;
    int m_pendingStepStops = 0;
    bool m_repeatSendsSpeed = false;
    qreal m_panelWidth = 0;
    qreal m_panelHeight = 0;
    qreal m_stripWidth = 0;
};
