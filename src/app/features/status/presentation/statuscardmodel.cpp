/*
 * Serves one list of cards to QML, one row per card and one named role per field. The rows come in
 * whole through setCards(), which hands the old and new lists to updateKeyed() with the card key
 * as identity. Views then read single fields through data(), by the names from roleNames().
 */
#include "statuscardmodel.h"

int StatusCardModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent asks for the children of a card, and there are none.
    return parent.isValid() ? 0 : static_cast<int>(m_cards.size());
}

QVariant StatusCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const StatusCard &card = m_cards.at(index.row());
    switch (role) {
    case KeyRole:
        return card.key;
    case TitleRole:
        return card.title;
    case LabelsRole:
        return card.labels;
    case ValuesRole:
        return card.values;
    case PidsRole:
        return card.pids;
    case CpusRole:
        return card.cpus;
    case MemsRole:
        return card.mems;
    case PercentTextRole:
        return card.percentText;
    case FillRole:
        return card.fill;
    case LeftTextRole:
        return card.leftText;
    case RightTextRole:
        return card.rightText;
    default:
        return {};
    }
}

QHash<int, QByteArray> StatusCardModel::roleNames() const
{
    return { { KeyRole, "key" },
        { TitleRole, "title" },
        { LabelsRole, "labels" },
        { ValuesRole, "values" },
        { PidsRole, "pids" },
        { CpusRole, "cpus" },
        { MemsRole, "mems" },
        { PercentTextRole, "percentText" },
        { FillRole, "fill" },
        { LeftTextRole, "leftText" },
        { RightTextRole, "rightText" } };
}

void StatusCardModel::setCards(QList<StatusCard> cards)
{
    // Taken before the merge, so replacing one card by another leaves the count signal silent.
    const auto before = m_cards.size();
    updateKeyed(m_cards, std::move(cards), [](const StatusCard &card) {
        return card.key;
    });
    if (m_cards.size() != before)
        Q_EMIT countChanged();
}
