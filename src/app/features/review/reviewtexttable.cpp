#include "textentry.h"

#include <array>

// The texts of the review list.
namespace
{
// clang-format off
const auto kReview = std::to_array<TextEntry>({
    {u"review.title", u"Review", u"核查", u"核查"},
    {u"review.filters", u"Filters", u"筛选", u"篩選"},
    {u"review.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"review.time", u"Time", u"时间", u"時間"},
    {u"review.timeChip", u"Time: %1", u"时间: %1", u"時間: %1"},
    {u"review.syncing", u"Syncing more results…", u"正在同步更多结果…", u"正在同步更多結果…"},
    {u"review.failedToLoad", u"Failed to load", u"加载失败", u"加載失敗"},
    {u"review.retry", u"Retry", u"重试", u"重試"},
    {u"review.markReviewed", u"Mark these items reviewed (%1)", u"将这些项目标记为已核查（%1）", u"將這些項目標記為已核查（%1）"},
    {u"review.marked", u"Marked %1 items as reviewed", u"已将 %1 个项目标记为已核查", u"已將 %1 個項目標記為已核查"},
    {u"review.markFailed", u"Failed to mark reviewed: ", u"标记失败：", u"標記失敗："},
    {u"review.motionSubtitle", u"%1 cameras · %2 motion", u"%1 个摄像头 · %2 段运动", u"%1 個攝像頭 · %2 段運動"},
    {u"review.motionCount", u"motion · %1", u"运动 · %1", u"運動 · %1"},
    {u"review.motion", u"Motion", u"运动", u"運動"},
    {u"review.cameraNotFound", u"Camera not found", u"未找到对应摄像头", u"未找到對應攝像頭"},
    {u"review.open", u"Open", u"打开", u"打開"},
    {u"review.delete", u"Delete", u"删除", u"刪除"},
    {u"review.cancel", u"Cancel", u"取消", u"取消"},
    {u"review.deleteConfirm", u"Delete this item?", u"删除此项？", u"刪除此項？"},
    {u"review.tabEvents", u"Events", u"事件", u"事件"},
    {u"review.tabAlerts", u"Alerts", u"警报", u"警報"},
    {u"review.tabDetections", u"Detections", u"检测", u"檢測"},
    {u"review.tabMotion", u"Motion", u"运动", u"運動"},
    {u"review.from", u"From", u"开始", u"開始"},
    {u"review.to", u"To", u"结束", u"結束"},
    {u"review.apply", u"Apply", u"应用", u"應用"},
    {u"review.windowBackwards", u"The end time is before the start time", u"结束时间早于开始时间", u"結束時間早於開始時間"},
    // The label and subtitle of the home shell's section; the subtitle exists in English only.
    {u"review.section", u"Review", u"核查", u"核查"},
    {u"review.sectionSubtitle", u"Review queue", u"核查队列", u"核查隊列"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kReviewRegistration(kReview);
} // namespace
