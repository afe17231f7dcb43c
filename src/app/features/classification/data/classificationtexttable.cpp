#include "textentry.h"

#include <array>

// The texts of the classification manager.
namespace
{
// clang-format off
const auto kClassification = std::to_array<TextEntry>({
    {u"classification.title", u"Classification Manager", u"分类管理", u"分類管理"},
    {u"classification.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"classification.model", u"Model", u"模型", u"模型"},
    {u"classification.fieldLabel", u"Classification model name", u"分类模型名称", u"分類模型名稱"},
    {u"classification.fieldHint", u"example: face_expression / shirt_color", u"例如：face_expression / shirt_color", u"例如：face_expression / shirt_color"},
    {u"classification.noSuggestions", u"No auto-detected model suggestions", u"没有自动识别到的模型建议", u"沒有自動偵測到的模型建議"},
    {u"classification.load", u"Load", u"加载", u"載入"},
    {u"classification.train", u"Train", u"训练", u"訓練"},
    {u"classification.training", u"Training...", u"训练中...", u"訓練中..."},
    {u"classification.trainImages", u"Train Images", u"训练图片", u"訓練圖片"},
    {u"classification.noTrainTitle", u"No train images", u"没有训练图片", u"沒有訓練圖片"},
    {u"classification.noTrainMessage", u"This model currently has no pending train images.", u"当前模型暂无待处理的训练图片", u"目前模型沒有待處理的訓練圖片"},
    {u"classification.datasetCategories", u"Dataset Categories", u"数据集分类", u"資料集分類"},
    {u"classification.noDatasetTitle", u"No dataset categories", u"没有数据集分类", u"沒有資料集分類"},
    {u"classification.noDatasetMessage", u"This model has no categorized dataset yet.", u"当前模型还没有已分类的数据集", u"目前模型尚未有已分類的資料集"},
    {u"classification.tip", u"Tip: if the model does not appear in suggestions, type the exact model name manually and tap Load.", u"提示：如果建议列表中没有该模型，请手动输入准确的模型名称后点击“加载”", u"提示：如果建議清單中沒有該模型，請手動輸入正確的模型名稱後點擊「載入」"},
    {u"classification.emptyModel", u"Please enter a classification model name.", u"请输入分类模型名称", u"請輸入分類模型名稱"},
    {u"classification.noModels", u"No classification models are configured on this server.", u"当前服务器还没有配置任何 classification 模型", u"目前伺服器尚未設定任何 classification 模型"},
    {u"classification.categorize", u"Categorize", u"分类", u"分類"},
    {u"classification.delete", u"Delete", u"删除", u"刪除"},
    // %1 the number of images.
    {u"classification.imagesCount", u"%1 images", u"%1 张图片", u"%1 張圖片"},
    {u"classification.emptyCategory", u"No images in this category.", u"此分类下没有图片", u"此分類中沒有圖片"},
    {u"classification.adminError", u"Your account does not have permission to access Classification. An admin account is required.", u"当前账号没有权限访问 Classification，需要管理员账号", u"目前帳號沒有權限存取 Classification，需要管理員帳號"},
    {u"classification.htmlError", u"Frigate returned an HTML page instead of API data. Check your server address, reverse proxy, or API path.", u"Frigate 返回了网页而不是 API 数据，请检查服务器地址、反向代理或接口路径", u"Frigate 回傳的是網頁而不是 API 資料，請檢查伺服器位址、反向代理或介面路徑"},
    {u"classification.invalidJsonError", u"Frigate returned an invalid JSON response.", u"Frigate 返回的数据格式错误（不是有效 JSON）", u"Frigate 回傳的資料格式錯誤（不是有效 JSON）"},
    {u"classification.notFoundError", u"Classification API not found (404).", u"未找到 Classification 接口（404）", u"找不到 Classification 介面（404）"},
    {u"classification.authError", u"Authentication failed. Please check your login.", u"认证失败，请检查登录信息", u"驗證失敗，請檢查登入資訊"},
    {u"classification.noModelName", u"Please enter a model name first.", u"请先输入模型名称", u"請先輸入模型名稱"},
    {u"classification.deleteDatasetTitle", u"Delete dataset image", u"删除数据集图片", u"刪除資料集圖片"},
    // %1 the image, %2 the category.
    {u"classification.deleteDatasetQuestion", u"Delete \"%1\" from \"%2\"?", u"要从“%2”中删除“%1”吗？", u"要從「%2」中刪除「%1」嗎？"},
    {u"classification.deleteTrainTitle", u"Delete train image", u"删除训练图片", u"刪除訓練圖片"},
    // %1 the image.
    {u"classification.deleteTrainQuestion", u"Delete \"%1\" from train images?", u"要从训练图片中删除“%1”吗？", u"要從訓練圖片中刪除「%1」嗎？"},
    {u"classification.cancel", u"Cancel", u"取消", u"取消"},
    {u"classification.datasetDeleted", u"Deleted dataset image.", u"已删除数据集图片", u"已刪除資料集圖片"},
    {u"classification.trainDeleted", u"Deleted train image.", u"已删除训练图片", u"已刪除訓練圖片"},
    {u"classification.sheetTitle", u"Categorize train image", u"分类训练图片", u"分類訓練圖片"},
    {u"classification.targetCategory", u"Target category", u"目标分类", u"目標分類"},
    {u"classification.targetHint", u"example: happy / sad / red / blue", u"例如：happy / sad / red / blue", u"例如：happy / sad / red / blue"},
    {u"classification.move", u"Move", u"移动", u"移動"},
    {u"classification.emptyTarget", u"Category cannot be empty.", u"分类不能为空", u"分類不能為空"},
    // %1 the image, %2 the category.
    {u"classification.moved", u"Moved \"%1\" to \"%2\".", u"已将“%1”移动到“%2”", u"已將「%1」移動到「%2」"},
    {u"classification.trainTitle", u"Train model", u"训练模型", u"訓練模型"},
    // %1 the model.
    {u"classification.trainQuestion", u"Train \"%1\" now?", u"现在训练“%1”吗？", u"現在訓練「%1」嗎？"},
    {u"classification.trainNote", u"This may temporarily use more CPU / system resources.", u"这可能会暂时占用更多 CPU / 系统资源", u"這可能會暫時使用更多 CPU / 系統資源"},
    // %1 the model.
    {u"classification.trainingStarted", u"Training started for \"%1\".", u"已开始训练“%1”", u"已開始訓練「%1」"},
});
// clang-format on

const TextTables::Registration kClassificationRegistration(kClassification);
} // namespace
