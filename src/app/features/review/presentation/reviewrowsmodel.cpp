#include "reviewrowsmodel.h"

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
    case FirstTileRole:
        return row.firstTile;
    case TileCountRole:
        return row.tileCount;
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
        { FirstTileRole, "firstTile" },
        { TileCountRole, "tileCount" } };
}

void ReviewRowsModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ReviewRowsModel::headerRowOf(int hour) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].kind == Header && m_rows[i].hour == hour)
            return static_cast<int>(i);
    }
    return -1;
}
