#include "textentry.h"

#include <array>

// The texts of the review detail player. The URL labels and the playback errors are English in
// every language.
namespace
{
// clang-format off
const auto kReviewDetail = std::to_array<TextEntry>({
    {u"reviewdetail.title", u"Review", u"核查", u"核查"},
    {u"reviewdetail.reviewed", u"Reviewed", u"已查看", u"已檢視"},
    {u"reviewdetail.unreviewed", u"Unreviewed", u"未查看", u"未檢視"},
    {u"reviewdetail.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"reviewdetail.save", u"Save to Gallery", u"保存到相册", u"儲存到相簿"},
    {u"reviewdetail.export", u"Export to Server", u"导出到服务器", u"匯出到伺服器"},
    {u"reviewdetail.start", u"Start", u"开始", u"開始"},
    {u"reviewdetail.end", u"End", u"结束", u"結束"},
    {u"reviewdetail.rawJson", u"Raw JSON", u"原始 JSON", u"原始 JSON"},
    {u"reviewdetail.loadFailed", u"Failed to load", u"加载失败", u"加載失敗"},
    {u"reviewdetail.retry", u"Retry", u"重试", u"重試"},
    {u"reviewdetail.saved", u"Saved: ", u"已保存：", u"已保存："},
    {u"reviewdetail.saveFailed", u"Save failed: ", u"保存失败：", u"保存失敗："},
    {u"reviewdetail.exportStarted", u"Export task started", u"已开始导出任务", u"已開始匯出任務"},
    {u"reviewdetail.exportFailed", u"Export failed: ", u"导出失败：", u"匯出失敗："},
    {u"reviewdetail.exportMissing", u"Missing camera or time range for export.", u"缺少导出所需的摄像头或时间范围", u"缺少匯出所需的攝影機或時間範圍"},
    {u"reviewdetail.clipUrlLabel", u"clipUrl:", u"clipUrl:", u"clipUrl:"},
    {u"reviewdetail.noPlayableUrl", u"No playable review url.", u"No playable review url.", u"No playable review url."},
    {u"reviewdetail.playFailed", u"Play failed: ", u"Play failed: ", u"Play failed: "},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kReviewDetailRegistration(kReviewDetail);
} // namespace
