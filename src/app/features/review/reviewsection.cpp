#include "shellsections.h"
#include "textentry.h"

// The Review section of the home shell. Its subtitle exists in English only.
namespace
{
// clang-format off
const TextEntry kReviewTexts[] = {
    {u"shell.review", u"Review", u"核查", u"核查"},
    {u"shell.reviewSubtitle", u"Review queue", u"Review queue", u"Review queue"},
};
// clang-format on

const TextTables::Registration kReviewTextsRegistration(kReviewTexts);
const ShellSections::Registration kReviewSection({
    .id = QStringLiteral("review"),
    .order = 20,
    .labelKey = QStringLiteral("shell.review"),
    .subtitleKey = QStringLiteral("shell.reviewSubtitle"),
    .icon = QStringLiteral("review"),
    .page = ShellSections::appPage(QStringLiteral("ReviewEventsPage")),
});
} // namespace
