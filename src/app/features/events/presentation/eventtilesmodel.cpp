/*
 * Presents a list of JSON events to QML as rows whose texts are worked out when a view reads them.
 * New lists and removals both pass through setTiles(), which hands the old and new rows to the
 * keyed base class and reports a changed count. The base URL, dash text and set of ids being
 * deleted live beside the rows, and changing one signals only the role that depends on it.
 */
#include "eventtilesmodel.h"

#include "exploreevents.h"

#include <QCborMap>

EventTilesModel::EventTilesModel(QObject *parent)
    : KeyedListModel(parent)
{
}

int EventTilesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant EventTilesModel::data(const QModelIndex &index, int role) const
{
    // Stops a stale index from reading past the end after rows were removed.
    if (!index.isValid() || index.row() >= count())
        return {};
    const QJsonObject &event = m_tiles.at(index.row()).event;
    switch (role) {
    case EventIdRole:
        return m_tiles.at(index.row()).id;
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
        // Two decimals, so 0.873 reads "0.87"; an event without a score gives an empty text.
        return score ? QString::number(*score, 'f', 2) : QString();
    }
    case ClipRole:
        return ExploreEvents::hasClip(event);
    case SubLabelRole:
        return ExploreEvents::subLabel(event);
    case CandidatesRole:
        return ExploreEvents::coverCandidates(m_base, event);
    case DeletingRole:
        return m_deleting.contains(m_tiles.at(index.row()).id);
    default:
        return {};
    }
}

// Delegates bind to these names, so renaming one breaks them without a compile error. A new role
// needs an entry here and a case in data().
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

bool EventTilesModel::Tile::operator==(const Tile &other) const
{
    // The same storage seen as a CBOR map compares in place; QJsonObject's own comparison makes a
    // value of every key and member on both sides first, twice the time over a refresh's rows.
    return id == other.id && QCborMap::fromJsonObject(event) == QCborMap::fromJsonObject(other.event);
}

// Taken by value so that ids and objects can be moved out of the caller's list.
void EventTilesModel::setEvents(QList<ExploreEvents::Shown> events)
{
    QList<Tile> tiles;
    tiles.reserve(events.size());
    for (ExploreEvents::Shown &shown : events)
        tiles.append({ std::move(shown.id), std::move(shown.event) });
    setTiles(std::move(tiles));
}

void EventTilesModel::setTiles(QList<Tile> tiles)
{
    const qsizetype before = m_tiles.size();
    updateKeyed(m_tiles, std::move(tiles), [](const Tile &tile) {
        return tile.id;
    });
    // Replacing 20 rows with 20 others emits nothing here, since the count is the same.
    if (m_tiles.size() != before)
        Q_EMIT countChanged();
}

QList<QJsonObject> EventTilesModel::events() const
{
    QList<QJsonObject> out;
    out.reserve(m_tiles.size());
    for (const Tile &tile : m_tiles)
        out.append(tile.event);
    return out;
}

void EventTilesModel::removeId(const QString &id)
{
    // Filters a copy, because setTiles() needs the old rows intact to work out what changed.
    QList<Tile> kept = m_tiles;
    kept.removeIf([&id](const Tile &tile) {
        return tile.id == id;
    });
    setTiles(std::move(kept));
}

void EventTilesModel::setDeleting(const QSet<QString> &ids)
{
    m_deleting = ids;
    // An empty model has no last row, and index(-1) would be invalid. Otherwise all rows are
    // signalled, as ids may have both joined and left the set.
    if (!m_tiles.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), { DeletingRole });
}

void EventTilesModel::setBaseUrl(const QString &base)
{
    if (m_base == base)
        return;
    m_base = base;
    // Cover addresses are the only values built from the base URL.
    if (!m_tiles.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), { CandidatesRole });
}

void EventTilesModel::setDash(const QString &dash)
{
    if (m_dash == dash)
        return;
    m_dash = dash;
    // Only the time text uses this dash; a missing camera has a fixed one.
    if (!m_tiles.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), { TimeRole });
}

// A linear search that returns a copy, which stays valid after the rows change.
std::optional<QJsonObject> EventTilesModel::find(const QString &id) const
{
    for (const Tile &tile : m_tiles) {
        if (tile.id == id)
            return tile.event;
    }
    return std::nullopt;
}
