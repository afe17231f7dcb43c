#include "shellsections.h"
#include "textentry.h"

// The Explore section of the home shell. Its subtitle exists in English only.
namespace
{
// clang-format off
const TextEntry kExploreTexts[] = {
    {u"shell.explore", u"Explore", u"浏览", u"瀏覽"},
    {u"shell.exploreSubtitle", u"Event explorer", u"Event explorer", u"Event explorer"},
};
// clang-format on

const TextTables::Registration kExploreTextsRegistration(kExploreTexts);
const ShellSections::Registration kExploreSection({
    .id = QStringLiteral("explore"),
    .order = 30,
    .labelKey = QStringLiteral("shell.explore"),
    .subtitleKey = QStringLiteral("shell.exploreSubtitle"),
    .icon = QStringLiteral("explore"),
    .page = ShellSections::appPage(QStringLiteral("EventsPage")),
});
} // namespace
