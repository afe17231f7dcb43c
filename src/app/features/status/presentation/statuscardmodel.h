#pragma once

#include "keyedlistmodel.h"
#include "statuscards.h"

/// The cards of one section of the status page, kept by key so a reload changes rows in place.
class StatusCardModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SystemPageState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TitleRole,
        LabelsRole,
        ValuesRole,
        PidsRole,
        CpusRole,
        MemsRole,
        PercentTextRole,
        FillRole,
        LeftTextRole,
        RightTextRole,
    };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCards(QList<StatusCard> cards);
    const QList<StatusCard> &cards() const { return m_cards; }

Q_SIGNALS:
    void countChanged();

private:
    QList<StatusCard> m_cards;
};
