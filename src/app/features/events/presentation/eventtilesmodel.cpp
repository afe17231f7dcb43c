#include "eventtilesmodel.h"

#include "exploreevents.h"

EventTilesModel::EventTilesModel(QObject *parent)
    : KeyedListModel(parent)
{
}

int EventTilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant EventTilesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const QJsonObject &event = m_events.at(index.row());
    switch (role) {
    case EventIdRole:
        return ExploreEvents::id(event);
    case CameraRole: {
        const QString camera = ExploreEvents::camera(event);
        return camera.isEmpty() ? QStringLiteral("—") : camera;
    }
    case TimeRole:
        return ExploreEvents::timeText(ExploreEvents::startTime(event), m_dash);
    case DurationRole: {
        const auto ms = ExploreEvents::durationMs(event);
        return ms ? ExploreEvents::durationText(*ms) : QString();
    }
    case ScoreRole: {
        const auto score = ExploreEvents::score(event);
        return score ? QString::number(*score, 'f', 2) : QString();
    }
    case ClipRole:
        return ExploreEvents::hasClip(event);
    case SubLabelRole:
        return ExploreEvents::subLabel(event);
    case CandidatesRole:
        return ExploreEvents::coverCandidates(m_base, event);
    case DeletingRole:
        return m_deleting.contains(ExploreEvents::id(event));
    default:
        return {};
    }
}

QHash<int, QByteArray> EventTilesModel::roleNames() const
{
    return { { EventIdRole, "eventId" },
        { CameraRole, "cameraText" },
        { TimeRole, "timeText" },
        { DurationRole, "durationText" },
        { ScoreRole, "scoreText" },
        { ClipRole, "hasClip" },
        { SubLabelRole, "subLabel" },
        { CandidatesRole, "candidates" },
        { DeletingRole, "deleting" } };
}

void EventTilesModel::setEvents(QList<QJsonObject> events)
{
    const qsizetype before = m_events.size();
    updateKeyed(m_events, std::move(events), [](const QJsonObject &event) {
        return ExploreEvents::id(event);
    });
    if (m_events.size() != before)
        Q_EMIT countChanged();
}

void EventTilesModel::removeId(const QString &id)
{
    QList<QJsonObject> kept = m_events;
    kept.removeIf([&id](const QJsonObject &event) {
        return ExploreEvents::id(event) == id;
    });
    setEvents(std::move(kept));
}

void EventTilesModel::setDeleting(const QSet<QString> &ids)
{
    m_deleting = ids;
    if (!m_events.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), { DeletingRole });
}

void EventTilesModel::setBaseUrl(const QString &base)
{
    if (m_base == base)
        return;
    m_base = base;
    if (!m_events.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), { CandidatesRole });
}

void EventTilesModel::setDash(const QString &dash)
{
    if (m_dash == dash)
        return;
    m_dash = dash;
    if (!m_events.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), { TimeRole });
}

std::optional<QJsonObject> EventTilesModel::find(const QString &id) const
{
    for (const QJsonObject &event : m_events) {
        if (ExploreEvents::id(event) == id)
            return event;
    }
    return std::nullopt;
}
