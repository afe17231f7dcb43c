/*
 * Turns pad, zoom, speed and preset presses into text commands and paces them with timers.
 * Commands leave through send(), which reaches the sink if there is one and then emits
 * commandIssued(). A held move or zoom repeats from m_repeat until it is stopped, while a single
 * step schedules its own delayed STOP. Hiding the panel, destroying it or closing the sink all
 * lead to sendStopIfMoving(). followSink() copies the sink's PTZ information, and the enabled
 * states are worked out from that copy.
 */
#include "ptzpanelstate.h"

#include "ptztabstate.h"

#include <QtMath>

#include <cmath>

PtzPanelState::PtzPanelState(QObject *parent)
    : PageState(parent)
{
    // Until the sink has its information.
    setLoading(true);
    // padEnabled and controlsEnabled depend on loading but notify through infoChanged, so bindings
    // to them would go stale without this link.
    connect(this, &PageState::loadingChanged, this, &PtzPanelState::infoChanged);
    // Precise: a coarse timer may fire up to 5% early, and the repeats pace the camera.
    m_repeat.setTimerType(Qt::PreciseTimer);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        if (!m_active || m_repeatCommand.isEmpty())
            return;
        send(m_repeatCommand);
        send(speedCommand());
    });
    m_stepZoomStop.setSingleShot(true);
    m_stepZoomStop.setTimerType(Qt::PreciseTimer);
    connect(&m_stepZoomStop, &QTimer::timeout, this, [this] {
        if (m_active)
            stopZoom();
    });
}

PtzPanelState::~PtzPanelState()
{
    // Leaving the camera moving would be worse than an extra STOP.
    sendStopIfMoving();
}

void PtzPanelState::sendStopIfMoving()
{
    // A tapped step runs neither timer, so its outstanding STOPs are counted as movement too.
    const bool moving = m_repeat.isActive() || m_stepZoomStop.isActive() || m_pendingStepStops > 0;
    // Zeroed so that step timers still due find nothing pending and send no late STOP.
    m_pendingStepStops = 0;
    if (moving)
        stopRepeat(true);
}

void PtzPanelState::setSink(PtzTabState *sink)
{
    if (m_sink == sink)
        return;
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    m_sink = sink;
    if (m_sink) {
        // The tab emits closing() at the start of its destructor, while its publisher still
        // exists, so the STOP can still go out.
        connect(m_sink, &PtzTabState::closing, this, &PtzPanelState::sendStopIfMoving);
        connect(m_sink, &PtzTabState::infoChanged, this, &PtzPanelState::followSink);
        connect(m_sink, &PageState::loadingChanged, this, &PtzPanelState::followSink);
    }
    Q_EMIT sinkChanged();
    followSink();
}

void PtzPanelState::followSink()
{
    const bool present = m_sink && m_sink->infoPresent();
    const bool hasPT = m_sink && m_sink->hasPT();
    const bool hasZ = m_sink && m_sink->hasZ();
    const QStringList presets = m_sink ? m_sink->presets() : QStringList();
    if (present != m_infoPresent || hasPT != m_hasPT || hasZ != m_hasZ || presets != m_presets) {
        m_infoPresent = present;
        m_hasPT = hasPT;
        m_hasZ = hasZ;
        m_presets = presets;
        Q_EMIT infoChanged();
    }
    // Comes after the copy, so a change of loading is announced with the new information already
    // in place.
    setLoading(!m_sink || m_sink->loading());
}

void PtzPanelState::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (!m_active)
        sendStopIfMoving();
    Q_EMIT activeChanged();
}

void PtzPanelState::setSpeed(qreal speed)
{
    // Clamps to 0.1..1.0 and snaps to tenths: 0.64 becomes 0.6, and 1.3 becomes 1.0.
    const qreal stepped = std::round(qBound(0.1, speed, 1.0) * 10.0) / 10.0;
    if (qFuzzyCompare(m_speed, stepped))
        return;
    m_speed = stepped;
    Q_EMIT speedChanged();
}

int PtzPanelState::speedPercent() const
{
    // Halves away from zero, as std::round does.
    return static_cast<int>(std::round(m_speed * 100.0));
}

QString PtzPanelState::speedCommand() const
{
    return QStringLiteral("SPEED_") + QString::number(speedPercent());
}

QString PtzPanelState::ptPill() const
{
    // Missing information shows a cross here, although padEnabled() leaves the pad usable in that
    // case.
    return QStringLiteral("PT ") + (m_infoPresent && m_hasPT ? QStringLiteral("✓") : QStringLiteral("×"));
}

QString PtzPanelState::zoomPill() const
{
    return QStringLiteral("Zoom ") + (m_infoPresent && m_hasZ ? QStringLiteral("✓") : QStringLiteral("×"));
}

void PtzPanelState::setPanelWidth(qreal width)
{
    if (qFuzzyCompare(m_panelWidth, width))
        return;
    m_panelWidth = width;
    Q_EMIT geometryChanged();
}

void PtzPanelState::setPanelHeight(qreal height)
{
    if (qFuzzyCompare(m_panelHeight, height))
        return;
    m_panelHeight = height;
    Q_EMIT geometryChanged();
}

void PtzPanelState::setStripWidth(qreal width)
{
    if (qFuzzyCompare(m_stripWidth, width))
        return;
    m_stripWidth = width;
    Q_EMIT geometryChanged();
}

int PtzPanelState::padButtonWidth() const
{
    // Before the panel reports a width, 360 stands in: when compact, 340 less two gaps of 10 is
    // 320, a third is about 106, and the cap makes it 88.
    const qreal w = m_panelWidth > 0 ? m_panelWidth : 360;
    const qreal inner = qBound<qreal>(220, w - 20, 1000) - 2 * padGap();
    return static_cast<int>(qBound<qreal>(56, inner / 3, compact() ? 88 : 104));
}

void PtzPanelState::send(const QString &command)
{
    if (m_sink)
        m_sink->send(command);
    Q_EMIT commandIssued(command);
}

void PtzPanelState::stopRepeat(bool sendStop)
{
    // holding() reads the timer itself, so its state is taken before stop() to signal only a real
    // change.
    const bool wasHolding = m_repeat.isActive();
    m_repeat.stop();
    m_stepZoomStop.stop();
    m_heldCommand.clear();
    m_repeatCommand.clear();
    if (wasHolding)
        Q_EMIT holdingChanged();
    if (sendStop)
        send(QStringLiteral("STOP"));
}

void PtzPanelState::startHoldMove(const QString &command)
{
    if (!padEnabled())
        return;
    const bool wasHolding = m_repeat.isActive();
    m_heldCommand = command;
    m_repeatCommand = command;
    // The first command goes out at once; the timer only supplies the later ones, every 160 ms.
    send(command);
    send(speedCommand());
    m_repeat.start(kMoveRepeatMs);
    if (!wasHolding)
        Q_EMIT holdingChanged();
}

void PtzPanelState::endHoldMove()
{
    stopRepeat(true);
}

void PtzPanelState::dpadTap(const QString &command)
{
    if (m_stepMode && padEnabled())
        tapStepMove(command);
}

void PtzPanelState::tapStepMove(const QString &command)
{
    send(command);
    send(speedCommand());
    // Counted, not flagged, because taps can overlap: taps at 0 and 100 ms get their STOPs at 260
    // and 360 ms.
    ++m_pendingStepStops;
    QTimer::singleShot(kStepStopMs, Qt::PreciseTimer, this, [this] {
        if (m_pendingStepStops == 0)
            return; // already stopped when the panel went away
        --m_pendingStepStops;
        if (m_active)
            send(QStringLiteral("STOP"));
    });
}

void PtzPanelState::startZoom(bool zoomIn)
{
    const QString command = zoomIn ? QStringLiteral("ZOOM_IN") : QStringLiteral("ZOOM_OUT");
    const bool wasHolding = m_repeat.isActive();
    m_repeatCommand = command;
    send(command);
    m_repeat.start(kZoomRepeatMs);
    // In step mode the zoom command goes out at 0 and 180 ms, then STOP at 300 ms, unless
    // stopZoom() comes first.
    if (m_stepMode)
        m_stepZoomStop.start(kStepZoomStopMs);
    if (!wasHolding)
        Q_EMIT holdingChanged();
}

void PtzPanelState::stopZoom()
{
    const bool wasHolding = m_repeat.isActive();
    m_repeat.stop();
    m_stepZoomStop.stop();
    m_repeatCommand.clear();
    if (wasHolding)
        Q_EMIT holdingChanged();
    send(QStringLiteral("STOP"));
}

void PtzPanelState::stopAction()
{
    stopRepeat(true);
    send(QStringLiteral("STOP"));
}

void PtzPanelState::chooseStepMode(bool step)
{
    if (m_stepMode == step)
        return;
    m_stepMode = step;
    Q_EMIT stepModeChanged();
    // Ends whatever the old mode left running; both calls send a STOP, even when nothing was
    // moving.
    stopRepeat(true);
    stopZoom();
}

void PtzPanelState::goToPreset(const QString &name)
{
    // Only outer spaces are dropped: " Front door " gives "preset_Front door".
    send(QStringLiteral("preset_") + name.trimmed());
}

void PtzPanelState::sheetStop()
{
    send(QStringLiteral("STOP"));
}
