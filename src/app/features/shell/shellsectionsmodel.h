#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class HomeShellState;

/// The five sections as the sidebar and the bottom bar list them; the list around a delegate tells
/// the shell state about taps.
class ShellSectionsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read it from HomeShellState.sections.")

public:
    enum Role { LabelRole = Qt::UserRole + 1, IconNameRole, SelectedRole };

    explicit ShellSectionsModel(HomeShellState *shell);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    /// Labels or the selection changed.
    void refresh();

private:
    HomeShellState *m_shell;
};
