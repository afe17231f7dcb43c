#pragma once

#include "keyedlistmodel.h"
#include "reviewthumbcandidates.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// One tile of the review list as the page draws it. Its time text and cover addresses are made
/// when a row is drawn (`shown`), not for every tile of a day at each rebuild.
class ReviewTile
{
    Q_GADGET
    QML_VALUE_TYPE(reviewTile)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    /// A ReviewSource value: which server list the item came from.
    Q_PROPERTY(int source MEMBER source CONSTANT)
    Q_PROPERTY(QString camera MEMBER camera CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString caption MEMBER caption CONSTANT)
    Q_PROPERTY(bool motion MEMBER motion CONSTANT)
    Q_PROPERTY(QList<QString> candidates MEMBER candidates CONSTANT)

public:
    QString key; // "thumb_<id>" or "motion_<camera>_<start>"
    QString id;
    int source = 0;
    QString camera;
    QString title;
    QString subtitle;
    QString caption;
    bool motion = false;
    QStringList candidates;
    bool reviewed = false;
    std::optional<double> start;
    ReviewThumbCandidates::Parts cover;

    /// With its time text and, given a server's base address, its cover addresses.
    ReviewTile shown(const QString &base) const;

    bool operator==(const ReviewTile &) const = default;
};
Q_DECLARE_METATYPE(ReviewTile)

/// The list as rows: an hour's header, then rows of up to `columns` tiles, so the view only makes
/// the rows on screen however long the day is. Rows are keyed by their hour and place in it, so a
/// refresh changes rows in place and a row whose tiles stay keeps its delegate.
class ReviewRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the page state")

public:
    enum Kind { Header, Tiles };
    Q_ENUM(Kind)
    enum Role { KindRole = Qt::UserRole + 1, TitleRole, SubtitleRole, CountRole, HourRole, TilesRole, TileCountRole };

    struct Row {
        Kind kind = Header;
        QString title;
        QString subtitle;
        int count = 0;
        int hour = 0;
        int place = 0; // a tile row's place under its header
        QList<ReviewTile> tiles;

        bool operator==(const Row &) const = default;
    };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<Row> rows);
    /// The server's base address for the tiles' covers.
    void setBase(const QString &base);
    const QList<Row> &rows() const { return m_rows; }
    /// The header row of `hour`, or -1.
    int headerRowOf(int hour) const;

private:
    QList<Row> m_rows;
    QString m_base;
};
