/*
 * Two constant tables of translated texts are handed to the text catalogue by static objects, with
 * no call from elsewhere. An entry is a key followed by its English, simplified Chinese and
 * traditional Chinese text; the fields are positional, so swapping two shows the wrong language.
 * Code finds a text by its key, as in textFor("exports.failed"), so a key changed here must change
 * there too. Some texts are fragments that callers join: "exports.failed" ends with its colon and
 * "exports.noRecordingsHint" begins with a line break, and both belong to the layout of the
 * message.
 */
#include "textentry.h"

#include <array>

// The texts of the exports list, the export creation dialog and the export player.
namespace
{
// clang-format off
const auto kExports = std::to_array<TextEntry>({
    {u"exports.title", u"Exports", u"导出", u"導出"},
    {u"exports.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"exports.camera", u"Camera", u"摄像头", u"攝像頭"},
    {u"exports.all", u"All", u"全部", u"全部"},
    {u"exports.search", u"Search (name / camera / id / path)", u"搜索（名称 / 摄像头 / ID / 路径）", u"蒐索（名稱 / 攝像頭 / ID / 路徑）"},
    {u"exports.clear", u"Clear", u"清除", u"清除"},
    {u"exports.sort", u"Sort", u"排序", u"排序"},
    {u"exports.newest", u"Newest first", u"最新优先", u"最新優先"},
    {u"exports.oldest", u"Oldest first", u"最旧优先", u"最舊優先"},
    {u"exports.nameAsc", u"Name A → Z", u"名称 A → Z", u"名稱 A → Z"},
    {u"exports.nameDesc", u"Name Z → A", u"名称 Z → A", u"名稱 Z → A"},
    {u"exports.actions", u"Actions", u"操作", u"操作"},
    {u"exports.rename", u"Rename", u"重命名", u"重命名"},
    {u"exports.delete", u"Delete", u"删除", u"刪除"},
    {u"exports.duration", u"Duration", u"时长", u"時長"},
    {u"exports.time", u"Time", u"时间", u"時間"},
    {u"exports.empty", u"No exports", u"没有导出", u"沒有導出"},
    {u"exports.pullToRefresh", u"Pull down to refresh", u"下拉刷新", u"下拉刷新"},
    {u"exports.deleteQuestion", u"Are you sure you want to delete this exported video?", u"确定要删除这个导出视频吗？", u"確定要刪除這個導出視頻嗎？"},
    {u"exports.cancel", u"Cancel", u"取消", u"取消"},
    {u"exports.renameTitle", u"Rename export", u"重命名导出", u"重命名導出"},
    {u"exports.friendlyName", u"Friendly name", u"友好名称", u"友好名稱"},
    {u"exports.save", u"Save", u"保存", u"保存"},
    {u"exports.exportRecording", u"Export recording", u"导出录像", u"導出錄像"},
    {u"exports.rangeCurrent", u"Current playback range", u"当前播放范围", u"當前播放範圍"},
    {u"exports.rangeLast1h", u"Last 1 hour", u"最后 1 小时", u"最後 1 小時"},
    {u"exports.rangeLast4h", u"Last 4 hours", u"最后 4 小时", u"最後 4 小時"},
    {u"exports.rangeLast8h", u"Last 8 hours", u"最后 8 小时", u"最後 8 小時"},
    {u"exports.rangeLast12h", u"Last 12 hours", u"最后 12 小时", u"最後 12 小時"},
    {u"exports.rangeLast24h", u"Last 24 hours", u"最后 24 小时", u"最後 24 小時"},
    {u"exports.rangeCustom", u"Custom range", u"自定义范围", u"自定義範圍"},
    {u"exports.pickRange", u"Pick date/time range", u"选择日期 / 时间范围", u"選擇日期 / 時間範圍"},
    {u"exports.rangeStart", u"Start", u"开始", u"開始"},
    {u"exports.rangeEnd", u"End", u"结束", u"結束"},
    {u"exports.exportName", u"Export name", u"导出名称", u"導出名稱"},
    {u"exports.exportNameHint", u"custom export name", u"自定义导出名称", u"自定義導出名稱"},
    {u"exports.playback", u"Playback", u"播放方式", u"播放方式"},
    {u"exports.realtime", u"Realtime", u"实时", u"實時"},
    {u"exports.timelapse", u"Timelapse 25x", u"延时 25x", u"延時 25x"},
    {u"exports.source", u"Export source", u"导出来源", u"導出來源"},
    {u"exports.sourceAuto", u"Auto (prefer recordings)", u"自动（优先录像）", u"自動（優先錄像）"},
    {u"exports.sourceRecordings", u"Recordings", u"录像", u"錄像"},
    {u"exports.sourcePreview", u"Preview", u"预览", u"預覽"},
    {u"exports.export", u"Export", u"导出", u"導出"},
    {u"exports.exporting", u"Exporting...", u"导出中...", u"導出中..."},
    {u"exports.started", u"Export started.", u"已开始导出", u"已開始導出"},
    {u"exports.failed", u"Export failed: ", u"导出失败：", u"導出失敗："},
    {u"exports.noRecordingsHint", u"\nThere may be no recordings in this range. Try Auto or Preview.", u"\n当前时间段可能没有录像，可尝试切换为自动或预览", u"\n當前時間段可能沒有錄像，可嘗試切換為自動或預覽"},
    {u"exports.endAfterStart", u"Export failed: end must be after start", u"导出失败：结束时间必须晚于开始时间", u"導出失敗：結束時間必須晚於開始時間"},
    {u"exports.invalidRange", u"Invalid range: end must be after start", u"无效范围：结束时间必须晚于开始时间", u"無效範圍：結束時間必須晚於開始時間"},
    // The label and subtitle of the home shell's section; the subtitle exists in English only.
    {u"exports.section", u"Exports", u"导出", u"導出"},
    {u"exports.sectionSubtitle", u"Exports and playback", u"导出与回放", u"導出與回放"},
});

// The export player speaks English in every language.
const auto kExportPlayer = std::to_array<TextEntry>({
    {u"exportplayer.title", u"Export ", u"Export ", u"Export "},
    {u"exportplayer.saving", u"Saving...", u"Saving...", u"Saving..."},
    {u"exportplayer.savingPercent", u"Saving %1%", u"Saving %1%", u"Saving %1%"},
    {u"exportplayer.caching", u"Caching locally...", u"Caching locally...", u"Caching locally..."},
    {u"exportplayer.cachingPercent", u"Caching %1%", u"Caching %1%", u"Caching %1%"},
    {u"exportplayer.details", u"Details", u"Details", u"Details"},
    {u"exportplayer.camera", u"Camera", u"Camera", u"Camera"},
    {u"exportplayer.name", u"Name", u"Name", u"Name"},
    {u"exportplayer.time", u"Time", u"Time", u"Time"},
    {u"exportplayer.source", u"Source", u"Source", u"Source"},
    {u"exportplayer.unable", u"Unable to play this export", u"Unable to play this export", u"Unable to play this export"},
    {u"exportplayer.retry", u"Retry", u"Retry", u"Retry"},
    {u"exportplayer.back", u"Back", u"Back", u"Back"},
    {u"exportplayer.refresh", u"Refresh", u"Refresh", u"Refresh"},
    {u"exportplayer.download", u"Save to file", u"Save to file", u"Save to file"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kExportsRegistration(kExports);
// These objects are here for what their constructors do, so they have to stay although nothing
// refers to them by name. They come after the tables because objects in one source file are
// initialised in the order they are defined. A further table needs a registration of its own, or
// its keys are not found. In the player's texts "%1" marks the place of a number and the percent
// sign after it is literal: 42 put into "Saving %1%" reads "Saving 42%". The array sizes are
// deduced, so adding an entry needs no other change.
const TextTables::Registration kPlayerRegistration(kExportPlayer);
} // namespace
