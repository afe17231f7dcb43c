#include "textentry.h"

#include <array>

// The texts of the settings screen's actions: restart, the export cache, logout, and the logs page.
namespace
{
// clang-format off
const auto kActions = std::to_array<TextEntry>({
    // Restart.
    {u"settingsActions.restart.confirmTitle", u"Confirm system restart?", u"确认重启系统？", u"確認重啟系統？"},
    {u"settingsActions.restart.confirm", u"Restart", u"重启", u"重啟"},
    {u"settingsActions.restart.failed", u"❌ Restart failed: %1", u"重启失败：%1", u"❌ 重啟失敗：%1"},
    {u"settingsActions.restart.noAnswer", u"no answer within %1 s", u"%1 秒内无响应", u"%1 秒內無響應"},
    {u"settingsActions.restart.title", u"System is restarting", u"系统正在重启", u"系統正在重啟"},
    {u"settingsActions.restart.wait", u"Please wait %1 seconds. No actions are available during this time.", u"请等待 %1 秒，期间无法进行任何操作", u"請等待 %1 秒，期間無法進行任何操作"},
    // The export cache.
    {u"settingsActions.cacheClean.title", u"Clear export cache", u"清理导出缓存", u"清理導出緩存"},
    {u"settingsActions.cacheClean.body", u"This will clear:\nCurrent cache size: %1\nThis action cannot be undone.", u"将清理：\n当前缓存大小：%1\n清理后不可恢复", u"將清理：\n當前緩存大小：%1\n清理後不可恢複"},
    {u"settingsActions.cacheClean.confirm", u"Clean up", u"清理", u"清理"},
    {u"settingsActions.cacheClean.failed", u"❌ Clear failed: %1", u"❌ 清理失败：%1", u"❌ 清理失敗：%1"},
    // Logout.
    {u"settingsActions.logout.title", u"Logout", u"退出登录", u"退出登錄"},
    {u"settingsActions.logout.body", u"This will:\n• Remove server config\n• Clear login cookies\n• Clear FCM token (if supported)\n• Clear cache\nAnd return to the login page.", u"将执行：\n• 删除服务器配置\n• 清理登录 Cookie\n• 清理 FCM Token（如果支持）\n• 清理缓存\n并返回登录页", u"將執行：\n• 刪除服務器配置\n• 清理登錄 Cookie\n• 清理 FCM Token（如果支持）\n• 清理緩存\n並返回登錄頁"},
    {u"settingsActions.logout.confirm", u"Exit", u"退出", u"退出"},
    {u"settingsActions.logout.progress", u"Logging out…", u"正在退出登录…", u"正在退出登錄…"},
    // The logs page.
    {u"settingsActions.logs.title", u"View logs", u"查看日志", u"查看日誌"},
    {u"settingsActions.logs.tailMenu", u"Show last N lines", u"显示最后 N 行", u"顯示最後 N 行"},
    {u"settingsActions.logs.tail", u"Show last %1 lines", u"显示最后 %1 行", u"顯示最後 %1 行"},
    {u"settingsActions.logs.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"settingsActions.logs.selectableOn", u"Selectable: ON", u"可选择：开", u"可選擇：開"},
    {u"settingsActions.logs.selectableOff", u"Selectable: OFF", u"可选择：关", u"可選擇：關"},
    {u"settingsActions.logs.copy", u"Copy current tab log", u"复制当前标签日志", u"複製當前標籤日誌"},
    {u"settingsActions.logs.save", u"Save to file", u"保存到文件", u"保存到文件"},
    {u"settingsActions.logs.loadFailed", u"Load failed: %1", u"加载失败：%1", u"加載失敗：%1"},
    {u"settingsActions.logs.totalLast", u"total %1 • last %2", u"共 %1 行 • 最近 %2 行", u"共 %1 行 • 最近 %2 行"},
    {u"settingsActions.logs.last", u"last %1", u"最近 %1 行", u"最近 %1 行"},
    {u"settingsActions.logs.empty", u"(Empty)", u"（空）", u"（空）"},
    {u"settingsActions.logs.copied", u"Current logs copied", u"已复制当前日志", u"已複製當前日誌"},
    {u"settingsActions.logs.saved", u"Saved: %1", u"已保存：%1", u"已保存：%1"},
    {u"settingsActions.logs.saveFailed", u"Save failed: %1", u"保存失败：%1", u"保存失敗：%1"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kActionsRegistration(kActions);
} // namespace
