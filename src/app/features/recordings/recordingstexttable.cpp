#include "textentry.h"

#include <array>

// The texts of the recordings playback screen.
namespace
{
// clang-format off
const auto kRecordings = std::to_array<TextEntry>({
    {u"recordings.title", u"Playback - ", u"回放 - ", u"回放 - "},
    {u"recordings.export", u"Export", u"导出", u"導出"},
    {u"recordings.exporting", u"Exporting...", u"导出中...", u"導出中..."},
    {u"recordings.tools", u"Playback tools", u"回放工具", u"回放工具"},
    {u"recordings.activity", u"Activity", u"活动", u"活動"},
    {u"recordings.events", u"Events", u"事件", u"事件"},
    {u"recordings.hourly", u"Hourly Recordings", u"每小时录像", u"每小時錄像"},
    {u"recordings.event", u"Event", u"事件", u"事件"},
    {u"recordings.noEvents", u"No events for this range", u"该时间范围内没有事件", u"該時間範圍內沒有事件"},
    {u"recordings.noEventsHint", u"Try another point on the timeline or switch to hourly recordings.", u"请尝试时间轴上的其他位置，或切换到每小时录像。", u"請嘗試時間軸上的其他位置，或切換到每小時錄像。"},
    {u"recordings.noRecordings", u"No recordings", u"没有录像", u"沒有錄像"},
    {u"recordings.noRecordingsHint", u"No hourly archive was found around the current timeline position.", u"当前时间轴位置附近没有找到每小时录像归档。", u"目前時間軸位置附近沒有找到每小時錄像歸檔。"},
    {u"recordings.toolsSubtitle", u"Quick jump and quality source", u"快速跳转与画质来源", u"快速跳轉與畫質來源"},
    {u"recordings.quickJump", u"Quick jump", u"快速跳转", u"快速跳轉"},
    {u"recordings.qualitySource", u"Quality source", u"画质来源", u"畫質來源"},
    {u"recordings.today", u"Today", u"今天", u"今天"},
    {u"recordings.yesterday", u"Yesterday", u"昨天", u"昨天"},
    {u"recordings.sourceAuto", u"AUTO", u"自动", u"自動"},
    {u"recordings.sourceHd", u"HD", u"高清", u"高清"},
    {u"recordings.sourceFast", u"Fast", u"快速", u"快速"},
    {u"recordings.hintAuto", u"≤1h use recording, long range use preview", u"≤1小时优先录像，长时间范围优先预览", u"≤1小時優先錄像，長時間範圍優先預覽"},
    {u"recordings.hintHd", u"Prefer clear recording clip", u"优先清晰录像片段", u"優先清晰錄像片段"},
    {u"recordings.hintFast", u"Prefer lower-quality preview", u"优先较低画质预览", u"優先較低畫質預覽"},
    {u"recordings.invalidRange", u"Invalid range: end must be after start", u"无效范围：结束时间必须晚于开始时间", u"無效範圍：結束時間必須晚於開始時間"},
    {u"recordings.playFailed", u"Play failed: ", u"播放失败：", u"播放失敗："},
    {u"recordings.loadingFailed", u"the recording could not be loaded", u"无法加载录像", u"無法載入錄影"},
    {u"recordings.httpStatus", u"the server answered HTTP %1", u"服务器返回 HTTP %1", u"伺服器回應 HTTP %1"},
    {u"recordings.previousDay", u"Previous day", u"前一天", u"前一天"},
    {u"recordings.nextDay", u"Next day", u"后一天", u"後一天"},
    {u"recordings.minuteDetail", u"Minute detail", u"分钟细节", u"分鐘細節"},
    {u"recordings.hideDetail", u"Hide detail", u"隐藏细节", u"隱藏細節"},
    {u"recordings.recording", u"Recording", u"录像", u"錄像"},
    {u"recordings.timelineOptions", u"Timeline options", u"时间轴选项", u"時間軸選項"},
    {u"recordings.jumpWindow", u"Jump window", u"跳转窗口", u"跳轉視窗"},
    {u"recordings.zoom", u"Zoom", u"缩放", u"縮放"},
    {u"recordings.retry", u"Retry", u"重试", u"重試"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kRecordingsRegistration(kRecordings);
} // namespace
