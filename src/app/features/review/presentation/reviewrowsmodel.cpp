/*
 * Turns the list's rows into model data for the view. setRows() hands new rows to the keyed
 * update, and data() answers from the stored rows by role. Tiles are stored without time text or
 * cover addresses; reading TilesRole passes each one through shown() with the current base
 * address, so a new base needs only a signal, not new rows.
 */
#include "reviewrowsmodel.h"

#include "reviewitem.h"

namespace
{
// More than any hour has tile rows.
constexpr qint64 kRowsPerHour = 1000000;
} // namespace

ReviewTile ReviewTile::shown(const QString &base) const
{
    ReviewTile out = *this;
    out.subtitle = ReviewRules::formatItemTime(start);
    // With no base yet, the candidates stay as the stored tile has them; the time text is set
    // either way.
    if (!base.isEmpty())
        out.candidates = ReviewThumbCandidates::build(cover, static_cast<ReviewSource>(source), base);
    return out;
}

int ReviewRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ReviewRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return row.kind;
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case CountRole:
        return row.count;
    case HourRole:
        return row.hour;
    case TilesRole: {
        QVariantList tiles;
        tiles.reserve(row.tiles.size());
        for (const ReviewTile &tile : row.tiles)
            tiles << QVariant::fromValue(tile.shown(m_base));
        return tiles;
    }
    // The number alone, without building the row's tiles as TilesRole does.
    case TileCountRole:
        return static_cast<int>(row.tiles.size());
    default:
        return {};
    }
}

QHash<int, QByteArray> ReviewRowsModel::roleNames() const
{
    return { { KindRole, "kind" },
        { TitleRole, "title" },
        { SubtitleRole, "subtitle" },
        { CountRole, "count" },
        { HourRole, "hour" },
        { TilesRole, "tiles" },
        { TileCountRole, "tileCount" } };
}

void ReviewRowsModel::setRows(QList<Row> rows)
{
    // Hour 13's header gets key 13000000, its tile row at place 0 gets 13000001, and hour 14
    // starts at 14000000, so hours cannot overlap.
    updateKeyed(m_rows, std::move(rows), [](const Row &row) {
        // Headers by hour (place 0), tile rows by hour and their place under it (from 1); one
        // number, as a key is made several times per row and update.
        return QString::number(qint64(row.hour) * kRowsPerHour + (row.kind == Header ? 0 : row.place + 1));
    });
}

void ReviewRowsModel::setBase(const QString &base)
{
    if (m_base == base)
        return;
    m_base = base;
    // Only the tiles depend on the base. An empty list has no last row to name in the signal.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), { TilesRole });
}

int ReviewRowsModel::headerRowOf(int hour) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].kind == Header && m_rows[i].hour == hour)
            return static_cast<int>(i);
    }
    return -1;
}
