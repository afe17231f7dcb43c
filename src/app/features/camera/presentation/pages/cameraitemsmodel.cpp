#include "cameraitemsmodel.h"

CameraItemsModel::CameraItemsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CameraItemsModel::setItems(QList<CameraItem> items)
{
    bool sameCameras = items.size() == m_items.size();
    for (qsizetype i = 0; sameCameras && i < items.size(); ++i)
        sameCameras = items[i].camera == m_items[i].camera;
    if (sameCameras) {
        // Keeps the delegates, and the players inside them, running.
        m_items = std::move(items);
        if (!m_items.isEmpty())
            Q_EMIT dataChanged(index(0), index(count() - 1), { StatusRole, StatusTextRole });
        return;
    }
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    Q_EMIT countChanged();
}

int CameraItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant CameraItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const CameraItem &item = m_items[index.row()];
    switch (role) {
    case CameraRole:
        return QVariant::fromValue(item.camera);
    case NameRole:
        return item.camera.name;
    case BirdseyeRole:
        return item.birdseye;
    case StatusRole:
        return static_cast<int>(item.status);
    case StatusTextRole:
        return item.statusText;
    default:
        return {};
    }
}

QHash<int, QByteArray> CameraItemsModel::roleNames() const
{
    return { { CameraRole, "camera" },
        { NameRole, "name" },
        { BirdseyeRole, "birdseye" },
        { StatusRole, "status" },
        { StatusTextRole, "statusText" } };
}
