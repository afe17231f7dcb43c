#include "shellsections.h"

// The Explore section of the home shell.
namespace
{
const ShellSections::Registration kExploreSection({
    .id = QStringLiteral("explore"),
    .order = 30,
    .labelKey = QStringLiteral("explore.section"),
    .subtitleKey = QStringLiteral("explore.sectionSubtitle"),
    .icon = QStringLiteral("explore"),
    .page = ShellSections::appPage(QStringLiteral("EventsPage")),
});
} // namespace
