#include "textentry.h"

#include <array>

// The texts of the live players live in this table.
namespace
{
// clang-format off
const auto kEntries = std::to_array<TextEntry>({
    {u"player.connecting", u"Connecting…", u"正在连接…", u"正在連接…"},
    {u"player.slowHint", u"This is taking longer than usual. Please wait or switch stream mode.", u"连接时间较长，请稍候，或尝试切换播放模式", u"連線時間較長，請稍候，或嘗試切換播放模式"},
    {u"player.loadingFailed", u"Loading failed", u"加载失败", u"載入失敗"},
    {u"player.httpStatus", u"The server answered HTTP %1", u"服务器返回 HTTP %1", u"伺服器回應 HTTP %1"},
    {u"player.renderFailed", u"Render failed", u"渲染失败", u"渲染失敗"},
    {u"player.retry", u"Retry", u"重试", u"重試"},
    {u"player.noUrl", u"No stream URL", u"没有可用的视频流地址", u"沒有可用的視訊串流地址"},
    {u"player.checkSettings", u"Please check camera settings.", u"请检查摄像头配置", u"請檢查攝影機設定"},
    {u"player.openFailed", u"Open failed", u"打开失败", u"開啟失敗"},
    {u"player.stale", u"No new picture: offline or stalled", u"画面未更新：已离线或已停顿", u"畫面未更新：已離線或已停頓"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kEntriesRegistration(kEntries);
} // namespace
