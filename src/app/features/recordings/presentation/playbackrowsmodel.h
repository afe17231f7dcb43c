/*
 * Serves a flat list of text rows to QML under three role names. The list is replaced as a whole
 * through setRows(), which resets the model, so views rebuild instead of following single-row
 * changes.
 */
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The rows of one Activity tab: a title, a subtitle and an optional badge.
class PlaybackRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the playback page state")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    // Starts above Qt::UserRole to stay clear of Qt's built-in roles.
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, BadgeRole };
    struct Row {
        QString title;
        QString subtitle;
        QString badge;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent is itself a row, and rows have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Row &r = m_rows.at(index.row());
        return role == TitleRole   ? r.title
            : role == SubtitleRole ? r.subtitle
            : role == BadgeRole    ? r.badge
                                   : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override
    {
        // Delegates bind to these names, so renaming one breaks them.
        return { { TitleRole, "title" }, { SubtitleRole, "subtitle" }, { BadgeRole, "badge" } };
    }
    int count() const { return static_cast<int>(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    void setRows(QList<Row> rows)
    {
        // m_rows may change only between the begin and end calls; countChanged() follows, so its
        // handlers read the new size.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        Q_EMIT countChanged();
    }

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};
