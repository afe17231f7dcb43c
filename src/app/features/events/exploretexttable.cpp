#include "textentry.h"

#include <array>

// The texts of the events explorer and its face search.
namespace
{
// clang-format off
const auto kExplore = std::to_array<TextEntry>({
    {u"explore.title", u"Explore", u"探索", u"探索"},
    {u"explore.search", u"Search (upload image)", u"搜索（上传图片）", u"蒐索（上傳圖片）"},
    {u"explore.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"explore.allCameras", u"All Cameras", u"所有摄像头", u"所有攝像頭"},
    {u"explore.camerasSuffix", u" CAMERAS", u" 个摄像头", u" 個攝像頭"},
    {u"explore.all", u"All", u"全部", u"全部"},
    {u"explore.noCameras", u"No cameras", u"暂无摄像头", u"暫無攝像頭"},
    {u"explore.cancel", u"Cancel", u"取消", u"取消"},
    {u"explore.apply", u"Apply", u"应用", u"應用"},
    {u"explore.deleteTitle", u"Delete event", u"删除事件", u"刪除事件"},
    {u"explore.deleteWarning", u"This event will be removed from Frigate. This action cannot be undone.", u"该事件将从 Frigate 中删除，此操作无法撤销", u"此事件將從 Frigate 中刪除，且無法復原"},
    {u"explore.camera", u"Camera", u"摄像头", u"攝影機"},
    {u"explore.time", u"Time", u"时间", u"時間"},
    {u"explore.label", u"Label", u"标签", u"標籤"},
    {u"explore.subLabel", u"Sub label", u"子标签", u"子標籤"},
    {u"explore.delete", u"Delete", u"删除", u"刪除"},
    {u"explore.deleted", u"Event deleted", u"事件已删除", u"事件已刪除"},
    {u"explore.deleteFailed", u"Delete failed: ", u"删除失败：", u"刪除失敗："},
    {u"explore.faceResult", u"Result: ", u"识别结果：", u"識別結果："},
    {u"explore.faceNone", u"No registered face recognized", u"未识别到已注册的人脸", u"未識別到已注冊的人臉"},
    {u"explore.faceConfidence", u"Confidence: ", u"置信度：", u"置信度："},
    {u"explore.close", u"Close", u"关闭", u"關閉"},
    {u"explore.onlyPerson", u"Only show person", u"只看 person", u"只看 person"},
    {u"explore.faceFailed", u"Upload recognition failed: ", u"上传识别失败：", u"上傳識別失敗："},
    // The label and subtitle of the home shell's section; the subtitle exists in English only.
    {u"explore.section", u"Explore", u"浏览", u"瀏覽"},
    {u"explore.sectionSubtitle", u"Event explorer", u"事件浏览", u"事件瀏覽"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kExploreRegistration(kExplore);
} // namespace
