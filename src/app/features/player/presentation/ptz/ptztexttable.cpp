#include "textentry.h"

#include <array>

// The texts of the PTZ tab. The panel has one Chinese form for every Chinese locale, so its
// Traditional column repeats the Simplified text; only the send failure has a Traditional form.
namespace
{
// clang-format off
const auto kPtz = std::to_array<TextEntry>({
    {u"ptz.sendFailed", u"PTZ send failed: ", u"云台发送失败：", u"雲台發送失敗："},
    {u"ptz.settings", u"PTZ Settings", u"PTZ 设置", u"PTZ 设置"},
    {u"ptz.hintStep", u"STEP: Tap to move, auto-stop", u"STEP：点一下移动后自动停止", u"STEP：点一下移动后自动停止"},
    {u"ptz.hintCont", u"CONT: Hold to move, release to stop", u"CONT：按住移动，松手停止", u"CONT：按住移动，松手停止"},
    {u"ptz.dpadHeading", u"D-Pad (always triggers as STEP in settings)", u"方向键（设置页内始终按 STEP 方式触发）", u"方向键（设置页内始终按 STEP 方式触发）"},
    {u"ptz.up", u"Up", u"上", u"上"},
    {u"ptz.left", u"Left", u"左", u"左"},
    {u"ptz.right", u"Right", u"右", u"右"},
    {u"ptz.down", u"Down", u"下", u"下"},
    {u"ptz.presets", u"Presets", u"预置位", u"预置位"},
    {u"ptz.stop", u"STOP", u"停止", u"停止"},
    {u"ptz.tipZoom", u"Tip: Zoom is not enabled for this camera.", u"提示：该摄像头未启用 Zoom。", u"提示：该摄像头未启用 Zoom。"},
    {u"ptz.tipPt", u"Tip: PT is not enabled for this camera.", u"提示：该摄像头未启用 PT。", u"提示：该摄像头未启用 PT。"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kPtzRegistration(kPtz);
} // namespace
