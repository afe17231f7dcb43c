#include "homeshellstate.h"

#include "responsivelayout.h"
#include "shellsectionsmodel.h"

namespace
{

struct SectionKeys {
    const char *label;
    const char *subtitle;
};

constexpr SectionKeys kSections[HomeShellState::SectionCount] = {
    { "shell.cameras", "shell.camerasSubtitle" },
    { "shell.review", "shell.reviewSubtitle" },
    { "shell.explore", "shell.exploreSubtitle" },
    { "shell.exports", "shell.exportsSubtitle" },
    { "shell.settings", "shell.settingsSubtitle" },
};

} // namespace

HomeShellState::HomeShellState(QObject *parent)
    : PageState(parent)
    , m_sections(new ShellSectionsModel(this))
{
    connect(this, &PageState::windowWidthChanged, this, [this] {
        const Layout now = ResponsiveLayout::isTablet(windowWidth()) ? Layout::Wide : Layout::Narrow;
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

QString HomeShellState::selectedIconName() const
{
    return m_sections->data(m_sections->index(m_selectedIndex), ShellSectionsModel::IconNameRole).toString();
}

QStringList HomeShellState::labels() const
{
    QStringList out;
    for (const auto &s : kSections)
        out << textFor(s.label);
    return out;
}

QStringList HomeShellState::subtitles() const
{
    QStringList out;
    for (const auto &s : kSections)
        out << textFor(s.subtitle);
    return out;
}

QString HomeShellState::sidebarToggleTooltip() const
{
    return textFor(m_sidebarExpanded ? "shell.collapseSidebar" : "shell.expandSidebar");
}

void HomeShellState::select(int index)
{
    if (index < 0 || index >= SectionCount || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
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
        return width < 190 ? 220 : width;
    }
    return windowWidth < 980 ? 78 : 86;
}
