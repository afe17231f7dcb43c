#pragma once

#include "exploreevents.h"
#include "keyedlistmodel.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// The explorer's tiles: one event each, in the order shown, with the texts a tile draws. Rows are
/// keyed by the event's id, so a refresh changes them in place.
class EventTilesModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read it from the page state.")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role {
        EventIdRole = Qt::UserRole + 1,
        CameraRole,
        TimeRole,
        DurationRole,
        ScoreRole,
        ClipRole,
        SubLabelRole,
        CandidatesRole,
        DeletingRole,
    };

    explicit EventTilesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_tiles.size()); }

    void setEvents(QList<ExploreEvents::Shown> events);
    QList<QJsonObject> events() const;
    /// Removes every event with this trimmed id.
    void removeId(const QString &id);
    void setDeleting(const QSet<QString> &ids);
    void setBaseUrl(const QString &base);
    void setDash(const QString &dash);
    std::optional<QJsonObject> find(const QString &id) const;

Q_SIGNALS:
    void countChanged();

private:
    // The id is read once per event: a refresh matches every row by it several times.
    struct Tile {
        QString id;
        QJsonObject event;
        bool operator==(const Tile &other) const;
    };
    void setTiles(QList<Tile> tiles);

    QList<Tile> m_tiles;
    QSet<QString> m_deleting;
    QString m_base;
    QString m_dash = QStringLiteral("—");
};
