#include "textentry.h"

#include <array>

// The texts of the camera player's Today tab.
namespace
{
// clang-format off
const auto kToday = std::to_array<TextEntry>({
    {u"today.events", u"Events", u"事件", u"事件"},
    {u"today.alerts", u"Alerts", u"警报", u"警報"},
    {u"today.detections", u"Detections", u"检测", u"偵測"},
    {u"today.motion", u"Motion", u"运动", u"動作"},
    {u"today.empty", u"No %1 items for today", u"今天没有%1项目", u"今天沒有%1項目"},
    {u"today.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"today.noId", u"No ID", u"无 ID", u"無 ID"},
    {u"today.unknownTime", u"Unknown time", u"未知时间", u"未知時間"},
    {u"today.eventIdEmpty", u"Event ID is empty", u"事件 ID 为空", u"事件 ID 為空"},
    {u"today.reviewIdEmpty", u"Review ID is empty", u"核查 ID 为空", u"核查 ID 為空"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kTodayRegistration(kToday);
} // namespace
