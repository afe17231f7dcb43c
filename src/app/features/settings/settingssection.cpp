#include "shellsections.h"

// The Settings section, the last of the home shell.
namespace
{
const ShellSections::Registration kSettingsSection({
    .id = QStringLiteral("settings"),
    .order = 50,
    .labelKey = QStringLiteral("settings.section"),
    .subtitleKey = QStringLiteral("settings.sectionSubtitle"),
    .icon = QStringLiteral("settings"),
    .page = ShellSections::appPage(QStringLiteral("SettingsPage")),
});
} // namespace
