#include "reviewrowsmodel.h"

#include "reviewitem.h"

ReviewTile ReviewTile::shown(const QString &base) const
{
    ReviewTile out = *this;
    out.subtitle = ReviewRules::formatItemTime(start);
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
    updateKeyed(m_rows, std::move(rows), [](const Row &row) {
        // Headers by hour; tile rows by hour and their place under it.
        return row.kind == Header ? QStringLiteral("h%1").arg(row.hour)
                                  : QStringLiteral("r%1_%2").arg(row.hour).arg(row.place);
    });
}

void ReviewRowsModel::setBase(const QString &base)
{
    if (m_base == base)
        return;
    m_base = base;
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
