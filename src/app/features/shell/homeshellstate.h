#pragma once

#include "pagestate.h"
#include "shellsectionsmodel.h"

#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// Backs HomeShell: the layout for the window's width, the sections registered by the features (read
/// once, when the shell is made), the selected one, the sidebar flag and the section labels in the
/// language in effect.
class HomeShellState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Layout layout READ layout NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged FINAL)
    Q_PROPERTY(bool sidebarExpanded READ sidebarExpanded NOTIFY sidebarExpandedChanged FINAL)
    Q_PROPERTY(QStringList labels READ labels NOTIFY textsChanged FINAL)
    Q_PROPERTY(QStringList subtitles READ subtitles NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString sidebarToggleTooltip READ sidebarToggleTooltip NOTIFY textsChanged FINAL)
    Q_PROPERTY(ShellSectionsModel *sections READ sections CONSTANT FINAL)
    Q_PROPERTY(QUrl selectedIconSource READ selectedIconSource NOTIFY selectedIndexChanged FINAL)
    Q_PROPERTY(QUrl selectedPage READ selectedPage NOTIFY selectedIndexChanged FINAL)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectedTextsChanged FINAL)
    Q_PROPERTY(QString selectedSubtitle READ selectedSubtitle NOTIFY selectedTextsChanged FINAL)

public:
    /// Bottom bar below the tablet width, sidebar from it on.
    enum class Layout { Narrow, Wide };
    Q_ENUM(Layout)

    explicit HomeShellState(QObject *parent = nullptr);

    Layout layout() const;
    int selectedIndex() const { return m_selectedIndex; }
    bool sidebarExpanded() const { return m_sidebarExpanded; }
    QStringList labels() const;
    QStringList subtitles() const;
    QString sidebarToggleTooltip() const;
    ShellSectionsModel *sections() const { return m_sections; }
    /// The selected section's filled picture, for the header of the wide layout.
    QUrl selectedIconSource() const { return m_sections->iconSource(m_selectedIndex, true); }
    QUrl selectedPage() const;
    QString selectedLabel() const { return labels().value(m_selectedIndex); }
    QString selectedSubtitle() const { return subtitles().value(m_selectedIndex); }

    /// Switches to a section by its place; the selected one again, or a place out of range,
    /// changes nothing.
    Q_INVOKABLE void select(int index);
    /// The place of the section with this id, -1 when none has it.
    Q_INVOKABLE int indexOf(const QString &id) const;
    Q_INVOKABLE void toggleSidebar();

    /// Sidebar width: expanded at the layout's sidebar width (220 when that is below 190),
    /// collapsed 78 on a window narrower than 980, else 86.
    Q_INVOKABLE static qreal sidebarWidth(bool expanded, qreal windowWidth, qreal windowHeight);

protected:
    void pageReady() override;

Q_SIGNALS:
    void selectedIndexChanged();
    void selectedTextsChanged();
    void layoutChanged();
    void sidebarExpandedChanged();

private:
    ShellSectionsModel *m_sections;
    Layout m_layout = Layout::Narrow;
    int m_selectedIndex = 0;
    bool m_sidebarExpanded = false;
};
