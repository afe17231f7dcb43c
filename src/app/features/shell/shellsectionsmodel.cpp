#include "shellsectionsmodel.h"

#include "homeshellstate.h"

namespace
{
const char *const kIconNames[HomeShellState::SectionCount] = { "camera", "review", "explore", "exports", "settings" };
} // namespace

ShellSectionsModel::ShellSectionsModel(HomeShellState *shell)
    : QAbstractListModel(shell)
    , m_shell(shell)
{
}

int ShellSectionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : HomeShellState::SectionCount;
}

QVariant ShellSectionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= HomeShellState::SectionCount)
        return {};
    switch (role) {
    case LabelRole:
        return m_shell->labels().value(index.row());
    case IconNameRole:
        return QString::fromLatin1(kIconNames[index.row()]);
    case SelectedRole:
        return index.row() == m_shell->selectedIndex();
    default:
        return {};
    }
}

QHash<int, QByteArray> ShellSectionsModel::roleNames() const
{
    return { { LabelRole, "label" }, { IconNameRole, "iconName" }, { SelectedRole, "selected" } };
}

void ShellSectionsModel::refresh()
{
    Q_EMIT dataChanged(index(0), index(HomeShellState::SectionCount - 1), { LabelRole, SelectedRole });
}
