/*
 * Turns the window width and the user's choices into what the home shell displays. It owns the
 * sections model and holds the selected index, which the model reads back for its rows, so both
 * sides share one selection. Signals join them: a change of texts or selection first refreshes the
 * model's rows, then announces the selected texts. Badges start following their sources once the
 * page reports ready.
 */
#include "homeshellstate.h"

#include "responsivelayout.h"
#include "shellsectionsmodel.h"

HomeShellState::HomeShellState(QObject *parent)
    : PageState(parent)
    , m_sections(new ShellSectionsModel(this))
{
    connect(this, &PageState::windowWidthChanged, this, [this] {
        const Layout now = ResponsiveLayout::isTablet(windowWidth()) ? Layout::Wide : Layout::Narrow;
        // Many widths map to one layout, so layoutChanged stays silent until the tablet boundary
        // is crossed.
        if (now == m_layout)
            return;
        m_layout = now;
        Q_EMIT layoutChanged();
    });
    connect(this, &HomeShellState::textsChanged, m_sections, &ShellSectionsModel::refresh);
    connect(this, &HomeShellState::selectedIndexChanged, m_sections, &ShellSectionsModel::refresh);
    connect(this, &HomeShellState::textsChanged, this, &HomeShellState::selectedTextsChanged);
    connect(this, &HomeShellState::selectedIndexChanged, this, &HomeShellState::selectedTextsChanged);
}

HomeShellState::Layout HomeShellState::layout() const
{
    return m_layout;
}

QUrl HomeShellState::selectedPage() const
{
    // With no registered sections the index is still 0, so this check gives an empty URL instead
    // of reading past the rows.
    return m_selectedIndex < m_sections->count() ? m_sections->section(m_selectedIndex).page : QUrl();
}

QStringList HomeShellState::labels() const
{
    QStringList out;
    for (int i = 0; i < m_sections->count(); ++i)
        out << textFor(m_sections->section(i).labelKey);
    return out;
}

QStringList HomeShellState::subtitles() const
{
    QStringList out;
    for (int i = 0; i < m_sections->count(); ++i)
        out << textFor(m_sections->section(i).subtitleKey);
    return out;
}

QString HomeShellState::sidebarToggleTooltip() const
{
    return textFor(m_sidebarExpanded ? "shell.collapseSidebar" : "shell.expandSidebar");
}

void HomeShellState::select(int index)
{
    if (index < 0 || index >= m_sections->count() || index == m_selectedIndex)
        return;
    // Stored before the signal, because its listeners read the index back.
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

int HomeShellState::indexOf(const QString &id) const
{
    for (int i = 0; i < m_sections->count(); ++i) {
        if (m_sections->section(i).id == id)
            return i;
    }
    return -1;
}

void HomeShellState::pageReady()
{
    m_sections->followBadges(services());
}

void HomeShellState::toggleSidebar()
{
    m_sidebarExpanded = !m_sidebarExpanded;
    Q_EMIT sidebarExpandedChanged();
    Q_EMIT textsChanged(); // the toggle's tooltip
}

qreal HomeShellState::sidebarWidth(bool expanded, qreal windowWidth, qreal windowHeight)
{
    if (expanded) {
        const qreal width = ResponsiveLayout::shellSidebarWidth(windowWidth, windowHeight);
        // A computed 180 becomes 220, whereas 190 is kept.
        return width < 190 ? 220 : width;
    }
    return windowWidth < 980 ? 78 : 86;
}
