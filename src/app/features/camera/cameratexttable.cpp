#include "textentry.h"

#include <array>

// The texts of the camera page and the multi-camera grid.
namespace
{
// clang-format off
const auto kCamera = std::to_array<TextEntry>({
    {u"camera.title", u"Cameras", u"摄像头", u"攝像頭"},
    {u"camera.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"camera.viewMode", u"View Mode", u"显示方式", u"显示方式"},
    {u"camera.notifications", u"Notifications", u"通知消息", u"通知消息"},
    {u"camera.playback", u"Playback", u"回放", u"回放"},
    {u"camera.modeGrid", u"Grid", u"网格", u"網格"},
    {u"camera.modeList", u"List", u"列表", u"列表"},
    {u"camera.modeLargeList", u"Large List", u"大列表", u"大列表"},
    {u"camera.retry", u"Retry", u"重试", u"重試"},
    {u"camera.empty", u"No cameras found in Frigate config.\n\nCheck Frigate `cameras:` and `camera_groups:` in your config, and make sure cameras are enabled.", u"在 Frigate 配置中未发现摄像头。\n\n请检查配置里的 `cameras:` 与 `camera_groups:`，并确认摄像头已启用", u"在 Frigate 配置中未發現攝像頭。\n\n請檢查配置裡的 `cameras:` 與 `camera_groups:`，並確認攝像頭已啟用"},
    {u"camera.loadFailed", u"Failed to load cameras from Frigate config.\n\nMake sure Frigate URL / username / password are correct.\n\nError: ", u"从 Frigate 配置加载摄像头失败。\n\n请确认 Frigate 地址 / 用户名 / 密码正确。\n\n错误：", u"從 Frigate 配置加載攝像頭失敗。\n\n請確認 Frigate 地址 / 用戶名 / 密碼正確。\n\n錯誤："},
    {u"camera.statusOnline", u"Status: Online", u"状态：在线", u"狀態：在線"},
    // The fourth character is the compatibility ideograph U+F9EA, as the server-side texts have it.
    {u"camera.statusOffline", u"Status: Offline", u"状态：离线", u"狀態：\uF9EA線"},
    {u"camera.statusError", u"Status: Error", u"状态：异常", u"狀態：異常"},
    {u"camera.statusChecking", u"Status: Checking…", u"状态：检测中…", u"狀態：檢測中…"},
    {u"camera.online", u"Online", u"在线", u"在線"},
    {u"camera.offline", u"Offline", u"离线", u"離線"},
    {u"camera.unknown", u"Unknown", u"未知", u"未知"},
    {u"camera.gridTitle", u"CAMERAS", u"摄像头", u"攝像頭"},
    {u"camera.selectLayout", u"Select layout", u"选择布局", u"選擇佈局"},
    {u"camera.fullscreen", u"Fullscreen", u"全屏", u"全螢幕"},
    {u"camera.exitFullscreen", u"Exit fullscreen", u"退出全屏", u"退出全螢幕"},
    {u"camera.previous", u"Previous", u"上一页", u"上一頁"},
    {u"camera.next", u"Next", u"下一页", u"下一頁"},
    {u"camera.cells", u"%1 cells", u"%1 格", u"%1 格"},
    {u"camera.open", u"Open", u"打开", u"打開"},
    {u"camera.toSubStream", u"Switch to Sub Stream", u"切换到子流", u"切換到子流"},
    {u"camera.toMjpeg", u"Switch to MJPEG", u"切换到 MJPEG", u"切換到 MJPEG"},
    {u"camera.streamMain", u"Main", u"主流", u"主流"},
    {u"camera.streamSub", u"Sub", u"子流", u"子流"},
    {u"camera.pin", u"Pin to first page", u"置顶到第一页", u"置頂到第一頁"},
    {u"camera.cancel", u"Cancel", u"取消", u"取消"},
    {u"camera.back", u"Back", u"返回", u"返回"},
    // The label and subtitle of the home shell's section; the subtitle exists in English only.
    {u"camera.section", u"Cameras", u"摄像头", u"攝像頭"},
    {u"camera.sectionSubtitle", u"Live monitor center", u"实时监控中心", u"實時監控中心"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kCameraRegistration(kCamera);
} // namespace
