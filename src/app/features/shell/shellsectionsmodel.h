#pragma once

#include "providersubscription.h"
#include "shellsections.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

class AppServices;
class HomeShellState;

/// The registered sections as the sidebar and the bottom bar list them, each with its badge; the
/// list around a delegate tells the shell state about taps.
class ShellSectionsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read it from HomeShellState.sections.")

public:
    enum Role { SectionIdRole = Qt::UserRole + 1, LabelRole, IconSourceRole, SelectedRole, BadgeRole };

    explicit ShellSectionsModel(HomeShellState *shell);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const ShellSection &section(int row) const { return m_rows[size_t(row)].section; }
    int count() const { return int(m_rows.size()); }
    /// The row's picture: the filled one while selected.
    QUrl iconSource(int row, bool selected) const;
    /// Asks each section for its badge on these services; the badges follow them from then on.
    void followBadges(AppServices *services);
    /// Labels or the selection changed.
    void refresh();

private:
    struct Row {
        ShellSection section;
        ProviderSubscription badge;
        int count = 0;
    };
    void readBadge(int row);

    HomeShellState *m_shell;
    std::vector<Row> m_rows;
};
