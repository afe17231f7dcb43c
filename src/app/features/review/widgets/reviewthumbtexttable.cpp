#include "textentry.h"

#include <array>

// The texts of the review list's filter sheet, tab names and empty states.
namespace
{
// clang-format off
const auto kReviewThumb = std::to_array<TextEntry>({
    {u"reviewthumb.filters", u"Filters", u"筛选", u"篩選"},
    {u"reviewthumb.done", u"Done", u"完成", u"完成"},
    {u"reviewthumb.cameras", u"CAMERAS", u"摄像头", u"攝像頭"},
    {u"reviewthumb.allCameras", u"All Cameras", u"所有摄像头", u"所有攝像頭"},
    {u"reviewthumb.noCameras", u"No cameras available", u"没有可用摄像头", u"沒有可用攝像頭"},
    {u"reviewthumb.noCamerasHint", u"Unable to load cameras. Check server/auth.", u"无法加载摄像头。请检查服务器/认证", u"無法加載攝像頭。請檢查服務器/認證"},
    {u"reviewthumb.labels", u"LABELS", u"标签", u"標籤"},
    {u"reviewthumb.allLabels", u"All Labels", u"所有标签", u"所有標籤"},
    {u"reviewthumb.quick", u"Quick", u"快速", u"快速"},
    {u"reviewthumb.noLabels", u"No labels detected", u"未检测到标签", u"未檢測到標籤"},
    {u"reviewthumb.noLabelsHint", u"No objects/detections found.", u"未发现对象/检测结果", u"未發現對象/檢測結果"},
    {u"reviewthumb.tab", u"TAB", u"标签", u"標籤"},
    {u"reviewthumb.apply", u"Apply", u"应用", u"應用"},
    {u"reviewthumb.reset", u"Reset", u"重置", u"重置"},
    {u"reviewthumb.emptyEvents", u"No events for this range", u"该时间范围内没有事件", u"該時間範圍內沒有事件"},
    {u"reviewthumb.emptyOther", u"No notifications", u"暂无通知", u"暫無通知"},
    {u"reviewthumb.typeEvents", u"Events", u"事件", u"事件"},
    {u"reviewthumb.typeAlerts", u"Alerts", u"警报", u"警報"},
    {u"reviewthumb.typeDetections", u"Detections", u"检测", u"檢測"},
    {u"reviewthumb.typeMotion", u"Motion", u"运动", u"運動"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kReviewThumbRegistration(kReviewThumb);
} // namespace
