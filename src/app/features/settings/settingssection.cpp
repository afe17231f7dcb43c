#include "shellsections.h"
#include "textentry.h"

// The Settings section, the last of the home shell. Its subtitle exists in English only.
namespace
{
// clang-format off
const TextEntry kSettingsTexts[] = {
    {u"shell.settings", u"Settings", u"设置", u"設置"},
    {u"shell.settingsSubtitle", u"Server and app settings", u"Server and app settings", u"Server and app settings"},
};
// clang-format on

const TextTables::Registration kSettingsTextsRegistration(kSettingsTexts);
const ShellSections::Registration kSettingsSection({
    .id = QStringLiteral("settings"),
    .order = 50,
    .labelKey = QStringLiteral("shell.settings"),
    .subtitleKey = QStringLiteral("shell.settingsSubtitle"),
    .icon = QStringLiteral("settings"),
    .page = ShellSections::appPage(QStringLiteral("SettingsPage")),
});
} // namespace
