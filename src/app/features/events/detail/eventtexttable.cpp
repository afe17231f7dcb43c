#include "textentry.h"

#include <array>

// The texts of the event detail screen.
namespace
{
// clang-format off
const auto kEvent = std::to_array<TextEntry>({
    {u"event.title", u"Event Detail", u"跟踪对象详情", u"追蹤物件詳情"},
    {u"event.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"event.tabDetails", u"Details", u"详情", u"詳情"},
    {u"event.tabSnapshot", u"Snapshot", u"快照", u"快照"},
    {u"event.tabVideo", u"Video", u"视频", u"影片"},
    {u"event.tabLifecycle", u"Lifecycle", u"对象生命周期", u"物件生命週期"},
    {u"event.loadFailed", u"Failed to load", u"加载失败", u"加載失敗"},
    {u"event.retry", u"Retry", u"重试", u"重試"},
    {u"event.label", u"Label", u"标签", u"標籤"},
    {u"event.subLabel", u"Sub label", u"标签(子标签)", u"標籤(子標籤)"},
    {u"event.edit", u"Edit", u"编辑", u"編輯"},
    {u"event.topScore", u"Top score", u"最高得分", u"最高分數"},
    {u"event.thumbScore", u"Thumb score", u"缩略图得分", u"縮圖分數"},
    {u"event.camera", u"Camera", u"摄像头", u"攝像頭"},
    {u"event.time", u"Time", u"时间", u"時間"},
    {u"event.plus", u"Frigate+", u"Frigate+", u"Frigate+"},
    {u"event.falsePositive", u"False positive", u"误报", u"誤報"},
    {u"event.yes", u"Yes", u"是", u"是"},
    {u"event.no", u"No", u"否", u"否"},
    {u"event.thumb", u"Thumb", u"缩略图", u"縮圖"},
    {u"event.noImage", u"No image", u"无图片", u"無圖片"},
    {u"event.snapshotUnavailable", u"Snapshot unavailable", u"Snapshot unavailable", u"Snapshot unavailable"},
    {u"event.description", u"Description", u"描述", u"描述"},
    {u"event.descriptionHint", u"Add notes (saved to /api/events/:id/description)", u"写点备注（保存到 /api/events/:id/description）", u"寫點備註（儲存到 /api/events/:id/description）"},
    {u"event.save", u"Save", u"保存", u"保存"},
    {u"event.generateDescription", u"Generate AI description", u"AI生成描述", u"AI生成描述"},
    {u"event.snapshot", u"Snapshot", u"快照", u"快照"},
    {u"event.loading", u"Loading…", u"加载中…", u"加載中…"},
    {u"event.summary", u"Summary", u"Summary", u"Summary"},
    {u"event.descriptionSaved", u"Description saved", u"描述已保存", u"描述已儲存"},
    {u"event.subLabelSaved", u"Sub label saved", u"子标签已保存", u"子標籤已儲存"},
    {u"event.saveFailedRequest", u"Save failed (", u"保存失败(", u"儲存失敗("},
    {u"event.failedAfterStatus", u"): ", u"): ", u"): "},
    {u"event.saveFailedOther", u"Save failed: ", u"保存失败：", u"保存失敗："},
    {u"event.editSubLabel", u"Edit sub label", u"编辑子标签", u"編輯子標籤"},
    {u"event.subLabelHint", u"e.g. person / family / visitor", u"例如：人 / 家人 / 访客", u"例如：人 / 家人 / 訪客"},
    {u"event.cancel", u"Cancel", u"取消", u"取消"},
    {u"event.submitToPlus", u"Submit to Frigate+", u"提交至 Frigate+", u"提交至 Frigate+"},
    {u"event.submittedBefore", u"Submitted to Frigate+ (", u"已提交到 Frigate+（", u"已提交到 Frigate+（"},
    {u"event.idAfter", u")", u"）", u"）"},
    {u"event.noSnapshot", u"No snapshot available — can't submit to Frigate+", u"当前事件没有可用快照，无法提交到 Frigate+", u"當前事件沒有可用快照，無法提交到 Frigate+"},
    {u"event.questionBefore", u"Is this object \"", u"这个对象是 \"", u"這個物件是 \""},
    {u"event.questionAfter", u"\"?", u"\" 吗？", u"\" 嗎？"},
    {u"event.duplicateDisabled", u"Already submitted. Duplicate submissions are disabled.", u"该事件已提交，已禁止重复提交", u"此事件已提交，已禁止重複提交"},
    {u"event.markedFalsePositive", u"Marked as false positive", u"已标记为误报", u"已標記為誤報"},
    {u"event.markFailedRequest", u"Mark failed (", u"标记失败(", u"標記失敗("},
    {u"event.markFailedOther", u"Mark failed: ", u"标记失败: ", u"標記失敗: "},
    {u"event.alreadySubmittedBefore", u"Already submitted to Frigate+ (", u"已提交到 Frigate+（", u"已提交到 Frigate+（"},
    {u"event.submittedPlain", u"Submitted to Frigate+", u"已提交到 Frigate+", u"已提交到 Frigate+"},
    {u"event.submitFailedRequest", u"Submit failed (", u"提交失败(", u"提交失敗("},
    {u"event.submitFailedOther", u"Submit failed: ", u"提交失败: ", u"提交失敗: "},
    {u"event.keyFrame", u"Key frame", u"关键帧", u"關鍵幀"},
    {u"event.lifecycleInsufficient", u"Not enough time/camera info to generate lifecycle preview.", u"没有足够的时间范围/摄像头信息来生成生命周期预览", u"沒有足夠的時間範圍/攝影機資訊來產生生命週期預覽"},
    {u"event.prevFrame", u"Prev", u"上一帧", u"上一幀"},
    {u"event.nextFrame", u"Next", u"下一帧", u"下一幀"},
    {u"event.close", u"Close", u"关闭", u"關閉"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kEventRegistration(kEvent);
} // namespace
