#include "textentry.h"

#include <array>

// The texts of the face library and the add-face dialog.
namespace
{
// clang-format off
const auto kFaces = std::to_array<TextEntry>({
    {u"faces.title", u"Face Library", u"人脸库", u"人臉庫"},
    {u"faces.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"faces.add", u"Add Face", u"添加人脸", u"新增人臉"},
    {u"faces.imagesSuffix", u" images", u" 张", u" 張"},
    {u"faces.noImages", u"No images", u"暂无图片", u"暫無圖片"},
    {u"faces.rename", u"Rename", u"重命名", u"重命名"},
    {u"faces.deleteAll", u"Delete All Images", u"删除全部图片", u"刪除全部圖片"},
    {u"faces.emptyTitle", u"No faces yet", u"还没有人脸数据", u"尚無人臉資料"},
    {u"faces.emptyHint", u"You can add a face name and upload a training photo.\nFace recognition must be enabled in the Frigate configuration.", u"你可以添加人脸名称并上传一张训练照片。\n需要在 Frigate 配置中启用 face recognition", u"你可以新增人臉名稱並上傳一張訓練照片。\n需要在 Frigate 設定中啟用 face recognition"},
    {u"faces.errorTitle", u"Loading failed", u"加载失败", u"加載失敗"},
    {u"faces.loadFailed", u"Load failed: ", u"加载失败：", u"加載失敗："},
    {u"faces.retry", u"Retry", u"重试", u"重試"},
    {u"faces.offTitle", u"Face recognition is not enabled", u"未启用人脸识别", u"未啟用人臉辨識"},
    {u"faces.offLine", u"Enable face recognition in Frigate first, then come back and refresh this page.", u"请先在 Frigate 中启用人脸识别功能，然后返回此页面并刷新", u"請先在 Frigate 中啟用人臉辨識功能，然後返回此頁面並重新整理"},
    {u"faces.back", u"Back", u"返回", u"返回"},
    {u"faces.renameTitle", u"Rename Face", u"重命名人脸", u"重新命名人臉"},
    {u"faces.renameHint", u"Enter a new face name", u"请输入新的人脸名称", u"請輸入新的人臉名稱"},
    {u"faces.cancel", u"Cancel", u"取消", u"取消"},
    {u"faces.save", u"Save", u"保存", u"保存"},
    {u"faces.renamed", u"Renamed successfully: ", u"重命名成功：", u"重新命名成功："},
    {u"faces.renameFailed", u"Rename failed: ", u"重命名失败：", u"重新命名失敗："},
    {u"faces.nothingToDelete", u"There are no images to delete.", u"没有可删除的图片", u"沒有可刪除的圖片"},
    // %1 the number of images, %2 the face's name.
    {u"faces.deleteQuestion", u"Delete all %1 images under \"%2\"?\n\nThis action cannot be undone.", u"要删除“%2”下的全部 %1 张图片吗？\n\n此操作无法撤销", u"要刪除「%2」下的全部 %1 張圖片嗎？\n\n此操作無法復原"},
    {u"faces.delete", u"Delete", u"删除", u"刪除"},
    {u"faces.deleted", u"Images deleted successfully", u"图片删除成功", u"圖片刪除成功"},
    {u"faces.deleteFailed", u"Delete failed: ", u"删除失败：", u"刪除失敗："},
    {u"faces.addTitle", u"Add Face", u"添加人脸", u"新增人臉"},
    {u"faces.close", u"Close", u"关闭", u"關閉"},
    {u"faces.addSubtitle", u"Create a face profile and upload a training image.", u"创建人脸档案并上传训练图片", u"建立人臉檔案並上傳訓練圖片"},
    {u"faces.stepName", u"Enter Name", u"输入姓名", u"輸入名稱"},
    {u"faces.stepPhoto", u"Upload Photo", u"上传照片", u"上傳照片"},
    {u"faces.stepConfirm", u"Confirm", u"确认", u"確認"},
    {u"faces.nameHint", u"Enter a face name", u"请输入人脸名称", u"請輸入人臉名稱"},
    {u"faces.noFile", u"Please choose a training image", u"请选择训练图片", u"請選擇訓練圖片"},
    {u"faces.fileChosen", u"Selected file: ", u"已选择文件：", u"已選擇檔案："},
    {u"faces.notAnImage", u"%1 is not a picture that can be read. Choose a JPEG, PNG, WebP, BMP or GIF image.", u"%1 不是可读取的图片，请选择 JPEG、PNG、WebP、BMP 或 GIF 图片。", u"%1 不是可讀取的圖片，請選擇 JPEG、PNG、WebP、BMP 或 GIF 圖片。"},
    {u"faces.chooseImage", u"Choose Image", u"选择图片", u"選擇圖片"},
    {u"faces.confirmHeading", u"The following face will be added:", u"即将添加以下人脸：", u"即將新增以下人臉："},
    {u"faces.confirmName", u"Name: ", u"姓名：", u"名稱："},
    {u"faces.confirmHint", u"Tap Finish to create the face and upload the image.", u"点击完成后将创建该人脸并上传图片", u"點擊完成後將建立此人臉並上傳圖片"},
    {u"faces.operationFailed", u"Operation failed: ", u"操作失败：", u"操作失敗："},
    {u"faces.previous", u"Previous", u"上一步", u"上一步"},
    {u"faces.next", u"Next", u"下一步", u"下一步"},
    {u"faces.finish", u"Finish", u"完成", u"完成"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kFacesRegistration(kFaces);
} // namespace
