#include "textentry.h"

#include <array>

// The texts of the settings screen's two notification cards, their sheets and their messages.
namespace
{
// clang-format off
const auto kNotifySettings = std::to_array<TextEntry>({
    {u"notifySettings.modeLocal", u"Local notifications", u"本地通知", u"本地通知"},
    {u"notifySettings.modeFcm", u"FCM notifications", u"FCM通知", u"FCM通知"},
    {u"notifySettings.radioFcm", u"FCM Notifications", u"FCM 通知", u"FCM 通知"},
    {u"notifySettings.radioLocalHint", u"No Firebase required, suitable for local/LAN use", u"无需 Firebase，适合本机/局域网使用", u"無需 Firebase，適合本機/局域網使用"},
    {u"notifySettings.radioFcmHint", u"Firebase configuration and a Token are required", u"需要配置 Firebase 并获取 Token", u"需要配置 Firebase 並獲取 Token"},
    {u"notifySettings.pushUnavailable", u"Push notifications are not available on this desktop: local notifications keep running.", u"此桌面无法使用推送通知，本地通知继续运行", u"此桌面無法使用推送通知，本地通知繼續運行"},
    {u"notifySettings.synced", u"✅ FCM Token synced to Frigate", u"✅ 已同步 FCM Token 到 Frigate", u"✅ 已同步 FCM Token 到 Frigate"},
    {u"notifySettings.syncTimeout", u"FCM token sync timeout", u"FCM 令牌同步超时", u"FCM 權杖同步逾時"},
    {u"notifySettings.syncFailed", u"❌ Failed to sync FCM token: ", u"❌ 同步 FCM 令牌失败：", u"❌ 同步 FCM 令牌失敗："},
    {u"notifySettings.token", u"FCM Token", u"FCM 令牌", u"FCM 令牌"},
    {u"notifySettings.copy", u"Copy", u"复制", u"複製"},
    {u"notifySettings.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"notifySettings.sync", u"Sync Token to Frigate", u"同步 Token 到 Frigate", u"同步 Token 到 Frigate"},
    {u"notifySettings.syncSubtitle", u"Call /api/users/update_fcm_tokens", u"调用 /api/users/update_fcm_tokens", u"調用 /api/users/update_fcm_tokens"},
    {u"notifySettings.reset", u"Reset FCM configuration", u"重置 FCM 配置", u"重置 FCM 配置"},
    {u"notifySettings.resetSubtitle", u"Delete saved Firebase configuration", u"删除保存的 Firebase 配置", u"刪除保存的 Firebase 配置"},
    {u"notifySettings.enableFcmSubtitle", u"Local polling notifications are automatically disabled in FCM mode.", u"FCM 模式下已自动关闭本地通知轮询", u"FCM 模式下已自動關閉本地通知輪詢"},
    {u"notifySettings.enableLocalSubtitle", u"The app polls the Frigate HTTP API at runtime and pushes notifications when new events are found.", u"应用运行时轮询 Frigate HTTP API，发现新事件后推送通知", u"應用運行時輪詢 Frigate HTTP API，發現新事件後推送通知"},
    {u"notifySettings.enableStandInSubtitle", u"Push is not available on this desktop: local polling runs in its place.", u"此桌面无法使用推送，由本地轮询代替", u"此桌面無法使用推送，由本地輪詢代替"},
    {u"notifySettings.events", u"Events", u"事件", u"事件"},
    {u"notifySettings.alerts", u"Alerts", u"警报", u"警報"},
    {u"notifySettings.detections", u"Detections", u"检测", u"檢測"},
    {u"notifySettings.interval", u"Polling interval", u"轮询间隔", u"輪詢間隔"},
    {u"notifySettings.intervalSubtitle", u"%1s (recommended 15–60s)", u"%1 秒（建议 15~60 秒）", u"%1 秒（建議 15~60 秒）"},
    {u"notifySettings.intervalTitle", u"Pick polling interval", u"选择轮询间隔", u"選擇輪詢間隔"},
    {u"notifySettings.intervalRow", u"%1 seconds", u"%1 秒", u"%1 秒"},
    {u"notifySettings.permission", u"Request notification permission", u"请求通知权限", u"請求通知權限"},
    {u"notifySettings.permissionSubtitle", u"Authorization required", u"需要先授权", u"需要先授權"},
    {u"notifySettings.permissionGranted", u"Permission requested (or already granted)", u"已请求权限（或已授权）", u"已請求權限（或已授權）"},
    {u"notifySettings.permissionRefused", u"Notification permission not granted", u"未授权通知权限", u"未授權通知權限"},
    {u"notifySettings.test", u"Send test notification", u"发送测试通知", u"發送測試通知"},
    {u"notifySettings.testSubtitle", u"Verify local notifications are working", u"验证本地通知是否工作", u"驗證本地通知是否工作"},
    {u"notifySettings.testTitle", u"Quorvel Nvr", u"Frigate 监控", u"Frigate 監控"},
    {u"notifySettings.testBody", u"Test notification: if you can see this, notifications are working.", u"测试通知：如果你看到这条，说明通知正常", u"測試通知：如果你看到這條，説明通知正常"},
    {u"notifySettings.tokenCopied", u"Token copied", u"已复制 Token", u"已複製 Token"},
    {u"notifySettings.tokenFetchFailed", u"Failed to get FCM Token (Require Firebase configuration and notification permission).", u"未获取到 FCM Token（需先配置 Firebase 并允许通知）", u"未獲取到 FCM Token（需先配置 Firebase 並允許通知）"},
    {u"notifySettings.tokenRefreshed", u"FCM Token refreshed", u"FCM 令牌已刷新", u"FCM 令牌已刷新"},
    {u"notifySettings.switchToFcm", u"Please switch notification mode to FCM first.", u"请先将通知模式切换为FCM", u"請先將通知模式切換爲FCM"},
    {u"notifySettings.resetTitle", u"Reset FCM configuration?", u"重置 FCM 配置？", u"重置 FCM 配置？"},
    {u"notifySettings.resetBody", u"This will delete locally saved Firebase configuration and Token.", u"将删除本地保存的 Firebase 配置与 Token", u"將刪除本地保存的 Firebase 配置與 Token"},
    {u"notifySettings.resetConfirm", u"Reset", u"重置", u"重置"},
    {u"notifySettings.resetDone", u"FCM configuration reset", u"已重置 FCM 配置", u"已重置 FCM 配置"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kNotifySettingsRegistration(kNotifySettings);
} // namespace
