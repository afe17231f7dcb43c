#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

/// The base of every list model whose rows are brought to a new list by key: rows that went are
/// removed, new ones inserted, known ones moved to their new place and changed in place. A view
/// keeps the delegate (and its picture, and the scroll position) of every row that stays, which a
/// model reset would throw away. The subclass keeps its rows and calls `updateKeyed` with them.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    /// Makes `rows` equal to `next`, telling views each step; rows with the same key are matched
    /// in order. `Row` needs `operator==`; `keyOf(row)` gives a row's key. False when nothing changed.
    template<typename Row, typename KeyOf>
    bool updateKeyed(QList<Row> &rows, QList<Row> next, KeyOf keyOf)
    {
        bool touched = removeGone(rows, next, keyOf);
        for (qsizetype at = 0; at < next.size(); ++at) {
            const QString key = keyOf(next.at(at));
            qsizetype found = -1;
            for (qsizetype j = at; j < rows.size(); ++j) {
                if (keyOf(rows.at(j)) == key) {
                    found = j;
                    break;
                }
            }
            if (found < 0) {
                beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
                rows.insert(at, std::move(next[at]));
                endInsertRows();
                touched = true;
                continue;
            }
            if (found != at) {
                beginMoveRows({}, static_cast<int>(found), static_cast<int>(found), {}, static_cast<int>(at));
                rows.move(found, at);
                endMoveRows();
                touched = true;
            }
            if (!(rows.at(at) == next.at(at))) {
                rows[at] = std::move(next[at]);
                Q_EMIT dataChanged(index(static_cast<int>(at)), index(static_cast<int>(at)));
                touched = true;
            }
        }
        return touched;
    }

private:
    // Drops the rows whose key `next` holds fewer times than `rows` does (the later ones).
    template<typename Row, typename KeyOf>
    bool removeGone(QList<Row> &rows, const QList<Row> &next, KeyOf keyOf)
    {
        QHash<QString, int> wanted;
        wanted.reserve(next.size());
        for (const Row &row : next)
            ++wanted[keyOf(row)];
        QHash<QString, int> kept;
        kept.reserve(rows.size());
        std::vector<bool> drop(static_cast<size_t>(rows.size()), false);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString key = keyOf(rows.at(i));
            int &count = kept[key];
            if (count < wanted.value(key))
                ++count;
            else
                drop[static_cast<size_t>(i)] = true;
        }
        bool removed = false;
        for (qsizetype last = rows.size() - 1; last >= 0; --last) {
            if (!drop[static_cast<size_t>(last)])
                continue;
            qsizetype first = last;
            while (first > 0 && drop[static_cast<size_t>(first - 1)])
                --first;
            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
            rows.remove(first, last - first + 1);
            endRemoveRows();
            removed = true;
            last = first;
        }
        return removed;
    }
};
