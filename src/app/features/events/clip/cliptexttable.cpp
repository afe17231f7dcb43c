#include "textentry.h"

#include <array>

// The texts of the event's clip: the inline player, its actions and the full-screen player.
namespace
{
// clang-format off
const auto kClip = std::to_array<TextEntry>({
    {u"clip.download", u"Download Video", u"下载视频", u"下載影片"},
    {u"clip.fullscreen", u"Fullscreen", u"全屏播放", u"全螢幕播放"},
    {u"clip.noVideo", u"No clip", u"没有视频", u"沒有影片"},
    {u"clip.saved", u"Saved: ", u"已保存：", u"已保存："},
    {u"clip.saveFailed", u"Save failed: ", u"保存失败：", u"保存失敗："},
    {u"clip.close", u"Close", u"关闭", u"關閉"},
    {u"clip.playFailed", u"Play failed: ", u"Play failed: ", u"Play failed: "},
    {u"clip.reopen", u"Reopen", u"重新打开", u"重新開啟"},
    {u"clip.play", u"Play", u"播放", u"播放"},
    {u"clip.pause", u"Pause", u"暂停", u"暫停"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kClipRegistration(kClip);
} // namespace
