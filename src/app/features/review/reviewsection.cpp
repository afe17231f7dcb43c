#include "shellsections.h"

// The Review section of the home shell.
namespace
{
const ShellSections::Registration kReviewSection({
    .id = QStringLiteral("review"),
    .order = 20,
    .labelKey = QStringLiteral("review.section"),
    .subtitleKey = QStringLiteral("review.sectionSubtitle"),
    .icon = QStringLiteral("review"),
    .page = ShellSections::appPage(QStringLiteral("ReviewEventsPage")),
});
} // namespace
