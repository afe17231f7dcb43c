/*
 * Holds the filter sheet's working copy of cameras, labels and type between start() and finish().
 * Each side has an "All" switch beside its list of single choices, and the switch wins: while it
 * is on, result() returns an empty list whatever the single choices are. Every applied change
 * raises the revision before it signals, so bindings that read it see the new number.
 */
#include "reviewfilterstate.h"

namespace
{
// Adding checks for the value first, so switching the same one on twice leaves a single entry.
void toggle(QStringList &set, const QString &value, bool on)
{
    if (on && !set.contains(value))
        set << value;
    else if (!on)
        set.removeAll(value);
}
} // namespace

const QStringList &ReviewFilterState::quickLabelOrder()
{
    static const QStringList order { QStringLiteral("person"),
        QStringLiteral("dog"),
        QStringLiteral("cat"),
        QStringLiteral("car"),
        QStringLiteral("truck"),
        QStringLiteral("bus"),
        QStringLiteral("bicycle"),
        QStringLiteral("motorcycle"),
        QStringLiteral("motion") };
    return order;
}

void ReviewFilterState::start(const QStringList &allCameras,
    const QStringList &selectedCameras,
    const QStringList &allLabels,
    const QStringList &selectedLabels,
    int currentType)
{
    m_allCameras = allCameras;
    m_allLabels = allLabels;
    m_type = currentType;
    // An empty selection means no filter, so "All" goes on and the list is filled with every
    // camera, not left empty. Labels follow the same rule below.
    m_allCamsOn = selectedCameras.isEmpty();
    m_cams = m_allCamsOn ? allCameras : selectedCameras;
    m_cams.removeDuplicates();
    m_allLabelsOn = selectedLabels.isEmpty();
    m_labels = m_allLabelsOn ? allLabels : selectedLabels;
    m_labels.removeDuplicates();
    ++m_revision;
    Q_EMIT changed();
}

QStringList ReviewFilterState::quickLabels() const
{
    QStringList out;
    for (const QString &label : quickLabelOrder()) {
        if (m_allLabels.contains(label))
            out << label;
    }
    return out;
}

void ReviewFilterState::setAllCamerasOn(bool on)
{
    // Turning "All" off keeps every camera on until the user turns some off.
    if (on)
        m_cams = m_allCameras;
    m_allCamsOn = on;
    ++m_revision;
    Q_EMIT changed();
}

void ReviewFilterState::setAllLabelsOn(bool on)
{
    if (on)
        m_labels = m_allLabels;
    m_allLabelsOn = on;
    ++m_revision;
    Q_EMIT changed();
}

void ReviewFilterState::setType(int type)
{
    // Types outside 0 to 3 are ignored without a signal.
    if (type == m_type || type < 0 || type > 3)
        return;
    m_type = type;
    ++m_revision;
    Q_EMIT changed();
}

void ReviewFilterState::setCamera(const QString &camera, bool on)
{
    // Leaves the "All" switch as it is; the single choice reaches the result only while that
    // switch is off.
    toggle(m_cams, camera, on);
    ++m_revision;
    Q_EMIT changed();
}

void ReviewFilterState::setLabel(const QString &label, bool on)
{
    toggle(m_labels, label, on);
    ++m_revision;
    Q_EMIT changed();
}

ReviewFilterState::Result ReviewFilterState::result(bool reset) const
{
    if (reset)
        return { {}, {}, 0, true };
    return { m_allCamsOn ? QStringList() : m_cams, m_allLabelsOn ? QStringList() : m_labels, m_type, false };
}

// Only reports: the choices held here stay unchanged, even on a reset, until the next start().
void ReviewFilterState::finish(bool reset)
{
    const Result r = result(reset);
    Q_EMIT finished(r.cameras, r.labels, r.type, r.reset);
}
