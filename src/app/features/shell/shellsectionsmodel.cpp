/*
 * Lists the registered sections as rows for QML and keeps a badge count for each. The rows are
 * filled in the constructor and not added or removed later, so a row number stays valid inside the
 * badge connections. Labels and selection are not stored here: data() asks the shell for them, and
 * refresh() tells views to read them again. Counts come from providers that followBadges()
 * subscribes to and readBadge() caches.
 */
#include "shellsectionsmodel.h"

#include "homeshellstate.h"
#include "provider.h"

ShellSectionsModel::ShellSectionsModel(HomeShellState *shell)
    : QAbstractListModel(shell)
    , m_shell(shell)
{
    for (auto &section : ShellSections::all())
        m_rows.push_back({ std::move(section), {}, 0 });
}

int ShellSectionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ShellSectionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case SectionIdRole:
        return row.section.id;
    case LabelRole:
        return m_shell->textFor(row.section.labelKey);
    case IconSourceRole:
        return iconSource(index.row(), index.row() == m_shell->selectedIndex());
    case SelectedRole:
        return index.row() == m_shell->selectedIndex();
    case BadgeRole:
        return ShellSections::badgeText(row.count);
    default:
        return {};
    }
}

QHash<int, QByteArray> ShellSectionsModel::roleNames() const
{
    return { { SectionIdRole, "sectionId" },
        { LabelRole, "label" },
        { IconSourceRole, "iconSource" },
        { SelectedRole, "selected" },
        { BadgeRole, "badge" } };
}

QUrl ShellSectionsModel::iconSource(int row, bool selected) const
{
    if (row < 0 || row >= count())
        return {};
    return { QStringLiteral("qrc:/qt/qml/App/shell_%1_%2.svg")
                 .arg(section(row).icon, selected ? QStringLiteral("filled") : QStringLiteral("outlined")) };
}

void ShellSectionsModel::followBadges(AppServices *services)
{
    for (int i = 0; i < count(); ++i) {
        Row &row = m_rows[size_t(i)];
        // The old connection goes first, while the subscription still gives access to its
        // provider; otherwise a repeated call would leave the row answering to the earlier one.
        if (Provider *old = row.badge.provider())
            disconnect(old, nullptr, this, nullptr);
        row.badge = {};
        // Without services, or for a section with no badge function, the provider is null and the
        // read below brings the count to 0.
        Provider *provider = services && row.section.badge ? row.section.badge(services) : nullptr;
        if (provider) {
            row.badge = provider->listen();
            connect(provider, &Provider::changed, this, [this, i] {
                readBadge(i);
            });
        }
        readBadge(i);
    }
}

void ShellSectionsModel::readBadge(int row)
{
    Provider *provider = m_rows[size_t(row)].badge.provider();
    // Loading or failed reads as no badge.
    const int now = provider ? provider->property("value").toInt() : 0;
    if (now == m_rows[size_t(row)].count)
        return;
    m_rows[size_t(row)].count = now;
    Q_EMIT dataChanged(index(row), index(row), { BadgeRole });
}

void ShellSectionsModel::refresh()
{
    // An empty model has no first or last index to report. BadgeRole is left out because
    // readBadge() announces it row by row.
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1), { LabelRole, IconSourceRole, SelectedRole });
}
