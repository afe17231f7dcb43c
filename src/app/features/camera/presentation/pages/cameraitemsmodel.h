#pragma once

#include "cameradeviceentity.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

/// How the camera page sorts a camera's status text.
namespace CameraStatus
{
Q_NAMESPACE
QML_ELEMENT

enum Class { Online, Offline, Other };
Q_ENUM_NS(Class)
} // namespace CameraStatus

/// One camera of a page with its status: the rows the camera page and the grid draw.
struct CameraItem {
    CameraDeviceEntity camera;
    bool birdseye = false;
    QString statusText;
    CameraStatus::Class status = CameraStatus::Other;
};

/// A list of cameras for QML, with typed roles.
class CameraItemsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read it from the page state.")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { CameraRole = Qt::UserRole + 1, NameRole, BirdseyeRole, StatusRole, StatusTextRole };

    explicit CameraItemsModel(QObject *parent = nullptr);

    int count() const { return static_cast<int>(m_items.size()); }
    const QList<CameraItem> &items() const { return m_items; }
    /// Replaces the rows; a list of the same cameras in the same order only updates their data.
    void setItems(QList<CameraItem> items);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<CameraItem> m_items;
};
