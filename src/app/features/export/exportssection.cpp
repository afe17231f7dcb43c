#include "shellsections.h"
#include "textentry.h"

// The Exports section of the home shell. Its subtitle exists in English only.
namespace
{
// clang-format off
const TextEntry kExportsTexts[] = {
    {u"shell.exports", u"Exports", u"导出", u"導出"},
    {u"shell.exportsSubtitle", u"Exports and playback", u"Exports and playback", u"Exports and playback"},
};
// clang-format on

const TextTables::Registration kExportsTextsRegistration(kExportsTexts);
const ShellSections::Registration kExportsSection({
    .id = QStringLiteral("exports"),
    .order = 40,
    .labelKey = QStringLiteral("shell.exports"),
    .subtitleKey = QStringLiteral("shell.exportsSubtitle"),
    .icon = QStringLiteral("exports"),
    .page = ShellSections::appPage(QStringLiteral("ExportsPage")),
});
} // namespace
