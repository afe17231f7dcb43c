/*
 * Presents a sorted, duplicate-free list of servers to views by role, and announces each change
 * around the moment the list itself changes.
 */
#include "foundhostsmodel.h"

int FoundHostsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a row has no children.
    return parent.isValid() ? 0 : int(m_hosts.size());
}

QVariant FoundHostsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FoundHost &host = m_hosts.at(index.row());
    switch (role) {
    case HostRole:
        return host.host;
    case PortRole:
        return host.port;
    case SslRole:
        return host.ssl;
    case NeedsLoginRole:
        return host.needsLogin;
    default:
        return {};
    }
}

QHash<int, QByteArray> FoundHostsModel::roleNames() const
{
    return { { HostRole, "host" }, { PortRole, "port" }, { SslRole, "ssl" }, { NeedsLoginRole, "needsLogin" } };
}

bool FoundHostsModel::add(const FoundHost &host)
{
    // The insertion is tried on a copy: beginInsertRows needs the final row while m_hosts is still
    // unchanged, and a duplicate must leave no trace.
    QList<FoundHost> next = m_hosts;
    if (!insertSorted(next, host))
        return false;
    const int row = int(next.indexOf(host));
    beginInsertRows({}, row, row);
    m_hosts = std::move(next);
    endInsertRows();
    Q_EMIT countChanged();
    return true;
}

void FoundHostsModel::clear()
{
    // Clearing an empty list sends neither a reset nor countChanged.
    if (m_hosts.isEmpty())
        return;
    beginResetModel();
    m_hosts.clear();
    endResetModel();
    Q_EMIT countChanged();
}
