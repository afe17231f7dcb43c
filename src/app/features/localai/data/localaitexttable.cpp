#include "textentry.h"

#include <array>

// The texts of the on-device model manager page. The mode texts have one Chinese form for both
// scripts.
namespace
{
// clang-format off
const auto kLocalAi = std::to_array<TextEntry>({
    {u"localai.title", u"Local model manager", u"本机模型管理", u"本機模型管理"},
    {u"localai.current", u"Current model", u"当前模型", u"目前模型"},
    {u"localai.none", u"No model installed. Download a .tflite model from the web or import a model file manually.", u"未安装模型。请从网络下载 .tflite 模型，或手动导入模型文件", u"尚未安裝模型。請從網路下載 .tflite 模型，或手動匯入模型檔案。"},
    {u"localai.name", u"Name", u"名称", u"名稱"},
    {u"localai.model", u"Model", u"模型", u"模型"},
    {u"localai.labels", u"Labels", u"标签", u"標籤"},
    {u"localai.labelsPresent", u"Imported", u"已导入", u"已匯入"},
    {u"localai.labelsAbsent", u"Not imported", u"未导入", u"未匯入"},
    {u"localai.inputSize", u"Input size", u"输入尺寸", u"輸入尺寸"},
    {u"localai.status", u"Status", u"状态", u"狀態"},
    {u"localai.enabled", u"Enabled", u"已启用", u"已啟用"},
    {u"localai.disabled", u"Disabled", u"已停用", u"已停用"},
    {u"localai.modeLine", u"Description mode", u"描述模式", u"描述模式"},
    {u"localai.modeAdvanced", u"Advanced model mode (VLM enhanced)", u"高级模型模式（VLM增强）", u"高级模型模式（VLM增强）"},
    {u"localai.modeTemplate", u"Detailed template mode (stable)", u"详细模板模式（稳定）", u"详细模板模式（稳定）"},
    {u"localai.modeHeading", u"AI description mode", u"AI 描述模式", u"AI 描述模式"},
    {u"localai.advancedSubtitle", u"Richer descriptions; falls back automatically if incompatible", u"更具体，适合事件描述；不兼容时自动回退", u"更具体，适合事件描述；不兼容时自动回退"},
    {u"localai.templateSubtitle", u"More stable, mainly based on event labels", u"更稳定，主要根据事件标签生成", u"更稳定，主要根据事件标签生成"},
    {u"localai.modeNote", u"Advanced mode combines the local model result, Frigate event label, camera name, time, and basic image characteristics for a richer description. If the model is incompatible, it falls back to the stable template.", u"高级模式会结合本机模型结果、Frigate事件标签、相机名称、时间和画面基础特征生成更具体描述；如果模型不兼容，会自动回退到稳定模板。", u"高级模式会结合本机模型结果、Frigate事件标签、相机名称、时间和画面基础特征生成更具体描述；如果模型不兼容，会自动回退到稳定模板。"},
    {u"localai.downloadHeading", u"Download model", u"下载模型", u"下載模型"},
    {u"localai.nameField", u"Model name", u"模型名称", u"模型名稱"},
    {u"localai.urlField", u"Model download URL (.tflite)", u"模型下载地址（.tflite）", u"模型下載地址（.tflite）"},
    {u"localai.labelsUrlField", u"Labels URL (optional .txt)", u"标签文件地址（可选 .txt）", u"標籤檔案地址（可選 .txt）"},
    {u"localai.inputSizeField", u"Model input size", u"模型输入尺寸", u"模型輸入尺寸"},
    {u"localai.inputSizeNote", u"Commonly 224; it must match the downloaded model.", u"常见为 224；需要与你下载的模型一致。", u"常見為 224；需要與下載的模型一致。"},
    {u"localai.download", u"Download to device", u"下载到本机", u"下載到本機"},
    {u"localai.importModel", u"Import .tflite model", u"导入 .tflite 模型", u"匯入 .tflite 模型"},
    {u"localai.importModelSubtitle", u"Import a model file into the app local folder", u"从文件中导入模型到 App 本地目录", u"從檔案匯入模型到 App 本機目錄"},
    {u"localai.importLabels", u"Import labels.txt", u"导入 labels.txt", u"匯入 labels.txt"},
    {u"localai.importLabelsSubtitle", u"Maps model output indexes to text labels", u"用于把模型输出编号转换成文字描述", u"用於將模型輸出編號轉換成文字描述"},
    {u"localai.labelsMismatch", u"The labels file has %1 labels, but the model gives %2 classes. Choose the labels file that belongs to this model.", u"标签文件有 %1 个标签，但模型输出 %2 个类别。请选择与该模型配套的标签文件。", u"標籤檔案有 %1 個標籤，但模型輸出 %2 個類別。請選擇與此模型配套的標籤檔案。"},
    {u"localai.delete", u"Delete local model", u"删除本机模型", u"刪除本機模型"},
    {u"localai.deleteSubtitle", u"Delete the downloaded/imported model and label files", u"删除已下载/导入的模型和标签文件", u"刪除已下載/匯入的模型和標籤檔案"},
    {u"localai.note", u"Note: “The AI Generated Description in the event details reads the event snapshot image and runs the installed TFLite image model locally on the device to generate a descriptive text based on the recognition results. It does not use the Frigate backend to generate descriptions.", u"说明：事件详情里的“AI生成描述”会读取事件快照图片，在本机运行已安装的 TFLite 图片模型，然后把识别结果生成描述文字。不会调用 Frigate 后端生成描述。", u"說明：事件詳情裡的「AI生成描述」會讀取事件快照圖片，在手機/電腦本機運行已安裝的 TFLite 圖片模型，然後把識別結果生成描述文字。不會調用 Frigate 後端生成描述。"},
    {u"localai.downloaded", u"Model downloaded to this device", u"模型已下载到本机", u"模型已下載到本機"},
    {u"localai.modelImported", u"Model imported", u"模型已导入", u"模型已匯入"},
    {u"localai.labelsImported", u"Labels file imported", u"标签文件已导入", u"標籤檔案已匯入"},
    {u"localai.deleted", u"Local model deleted", u"本机模型已删除", u"本機模型已刪除"},
    {u"localai.plainHttp", u"This address is not encrypted: anyone on the network could replace the model on its way.", u"此地址未加密：网络中的他人可能在传输途中替换模型。", u"此地址未加密：網路中的他人可能在傳輸途中替換模型。"},
    {u"localai.deleteQuestion", u"Delete the local model and its labels file?", u"删除本机模型及其标签文件？", u"刪除本機模型及其標籤檔案？"},
    {u"localai.cancel", u"Cancel", u"取消", u"取消"},
    {u"localai.confirmDelete", u"Delete", u"删除", u"刪除"},
    // The event detail screen's on-device description.
    {u"localai.eventGenerated", u"Local AI generated a description. Please review and save it.", u"本机 AI 已生成描述，请检查后保存。", u"本機 AI 已生成描述，請檢查後保存。"},
    {u"localai.eventFailed", u"Local AI generation failed: ", u"本机 AI 生成失败：", u"本機 AI 生成失敗："},
    {u"localai.eventImageFailed", u"Image download failed", u"图片下载失败", u"圖片下載失敗"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kLocalAiRegistration(kLocalAi);
} // namespace
