#pragma once

#include "foundhost.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

/// The servers the discovery sheet lists, in order (see insertSorted); owned by
/// LanDiscoverSheetState, which adds rows as its scan reports them.
class FoundHostsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read it from LanDiscoverSheetState.found.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role { HostRole = Qt::UserRole + 1, PortRole, SslRole, NeedsLoginRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<FoundHost> &hosts() const { return m_hosts; }
    /// Adds a server in order; false when its address and port are listed already.
    bool add(const FoundHost &host);
    void clear();

Q_SIGNALS:
    void countChanged();

private:
    QList<FoundHost> m_hosts;
};
