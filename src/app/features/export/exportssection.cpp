#include "shellsections.h"

// The Exports section of the home shell.
namespace
{
const ShellSections::Registration kExportsSection({
    .id = QStringLiteral("exports"),
    .order = 40,
    .labelKey = QStringLiteral("exports.section"),
    .subtitleKey = QStringLiteral("exports.sectionSubtitle"),
    .icon = QStringLiteral("exports"),
    .page = ShellSections::appPage(QStringLiteral("ExportsPage")),
});
} // namespace
