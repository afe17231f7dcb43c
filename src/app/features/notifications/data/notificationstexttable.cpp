#include "textentry.h"

#include <array>

// The texts of the notifications: the desktop notification's action and the inbox.
namespace
{
// clang-format off
const auto kNotify = std::to_array<TextEntry>({
    {u"notify.open", u"Open", u"打开", u"打開"},
    {u"notify.inboxTitle", u"Notifications", u"通知消息", u"通知消息"},
    {u"notify.empty", u"No notifications", u"暂无通知", u"暫無通知"},
    {u"notify.clear", u"Clear", u"清除", u"清除"},
    {u"notify.delete", u"Delete", u"删除", u"刪除"},
    {u"notify.tabAll", u"All", u"全部", u"全部"},
    {u"notify.tabEvents", u"Events", u"事件", u"事件"},
    {u"notify.tabAlerts", u"Alerts", u"警报", u"警報"},
    {u"notify.tabDetections", u"Detections", u"检测", u"檢測"},
    {u"notify.tabOther", u"Other", u"其他", u"其他"},
    {u"notify.clearTabTitle", u"Clear %1 notifications?", u"清除 %1 类通知？", u"清除 %1 類通知？"},
    {u"notify.clearAllTitle", u"Clear all notifications?", u"清除全部通知？", u"清除全部通知？"},
    {u"notify.clearAllBody", u"This will delete all notifications and cannot be undone.",
        u"此操作会删除所有通知消息，且无法恢复", u"此操作會刪除所有通知消息，且無法恢複"},
    {u"notify.clearTabBody", u"This will delete all notifications in \"%1\".",
        u"此操作会删除所有“%1”分类的通知消息", u"此操作會刪除所有“%1”分類的通知消息"},
    {u"notify.unsupported", u"Unsupported: ", u"暂不支持打开：", u"暫不支持打開："},
    {u"notify.nothingToOpen", u"Nothing to open", u"暂无可打开内容", u"暫無可打開內容"},
    {u"notify.cameraNotFound", u"Camera not found: ", u"Camera not found: ", u"Camera not found: "},
    {u"notify.openCameraFailed", u"Open camera failed: ", u"Open camera failed: ", u"Open camera failed: "},
    {u"notify.searchFailed", u"Review search failed: ", u"查找回放失败：", u"查找回放失敗："},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kNotifyRegistration(kNotify);
} // namespace
