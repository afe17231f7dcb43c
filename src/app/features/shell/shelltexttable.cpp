#include "textentry.h"

// The texts of the splash, the home shell and its sections live in this table. The section
// subtitles exist in English only.
namespace
{
// clang-format off
const TextEntry kShell[] = {
    {u"shell.cameras", u"Cameras", u"摄像头", u"攝像頭"},
    {u"shell.review", u"Review", u"核查", u"核查"},
    {u"shell.explore", u"Explore", u"浏览", u"瀏覽"},
    {u"shell.exports", u"Exports", u"导出", u"導出"},
    {u"shell.settings", u"Settings", u"设置", u"設置"},
    {u"shell.camerasSubtitle", u"Live monitor center", u"Live monitor center", u"Live monitor center"},
    {u"shell.reviewSubtitle", u"Review queue", u"Review queue", u"Review queue"},
    {u"shell.exploreSubtitle", u"Event explorer", u"Event explorer", u"Event explorer"},
    {u"shell.exportsSubtitle", u"Exports and playback", u"Exports and playback", u"Exports and playback"},
    {u"shell.settingsSubtitle", u"Server and app settings", u"Server and app settings", u"Server and app settings"},
    {u"shell.expandSidebar", u"Expand sidebar", u"展开侧栏", u"展開側欄"},
    {u"shell.collapseSidebar", u"Collapse sidebar", u"收起侧栏", u"收起側欄"},
};
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kRegistration(kShell);
} // namespace
