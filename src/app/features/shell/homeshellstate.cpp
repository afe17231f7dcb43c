#include "homeshellstate.h"

#include "applocalizations.h"
#include "apptexts.h"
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
    : QObject(parent)
    , m_sections(new ShellSectionsModel(this))
{
    connect(this, &HomeShellState::textsChanged, m_sections, &ShellSectionsModel::refresh);
    connect(this, &HomeShellState::selectedIndexChanged, m_sections, &ShellSectionsModel::refresh);
    connect(this, &HomeShellState::textsChanged, this, &HomeShellState::selectedTextsChanged);
    connect(this, &HomeShellState::selectedIndexChanged, this, &HomeShellState::selectedTextsChanged);
}

void HomeShellState::setWindowWidth(qreal width)
{
    if (qFuzzyCompare(1 + m_windowWidth, 1 + width)) // shifted: qFuzzyCompare cannot take 0
        return;
    const Layout before = layout();
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
    if (layout() != before)
        Q_EMIT layoutChanged();
}

HomeShellState::Layout HomeShellState::layout() const
{
    return ResponsiveLayout::isTablet(m_windowWidth) ? Layout::Wide : Layout::Narrow;
}

QString HomeShellState::selectedIconName() const
{
    return m_sections->data(m_sections->index(m_selectedIndex), ShellSectionsModel::IconNameRole).toString();
}

void HomeShellState::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void HomeShellState::setLocalizations(AppLocalizations *localizations)
{
    if (m_localizations == localizations)
        return;
    if (m_localizations)
        disconnect(m_localizations, nullptr, this, nullptr);
    m_localizations = localizations;
    if (m_localizations)
        connect(m_localizations, &AppLocalizations::textsChanged, this, &HomeShellState::textsChanged);
    Q_EMIT textsChanged();
}

QString HomeShellState::text(const char *key) const
{
    const QString k = QString::fromLatin1(key);
    // Without texts in effect the English ones stand.
    return m_localizations ? m_localizations->text(k) : AppTexts::text(LocaleRules::TextClass::En, k);
}

QStringList HomeShellState::labels() const
{
    QStringList out;
    for (const auto &s : kSections)
        out << text(s.label);
    return out;
}

QStringList HomeShellState::subtitles() const
{
    QStringList out;
    for (const auto &s : kSections)
        out << text(s.subtitle);
    return out;
}

QString HomeShellState::sidebarToggleTooltip() const
{
    return text(m_sidebarExpanded ? "shell.collapseSidebar" : "shell.expandSidebar");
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
