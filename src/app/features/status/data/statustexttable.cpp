#include "textentry.h"

#include <array>

// The texts of the server status page and its three tabs.
namespace
{
// clang-format off
const auto kStatus = std::to_array<TextEntry>({
    {u"status.title", u"System", u"系统", u"系統"},
    {u"status.general", u"General", u"常规", u"常規"},
    {u"status.storage", u"Storage", u"存储", u"存儲"},
    {u"status.cameras", u"CAMERAS", u"摄像头", u"攝像頭"},
    {u"status.refresh", u"Refresh", u"刷新", u"刷新"},
    {u"status.loadFailed", u"Load failed: %1", u"加载失败：%1", u"加載失敗：%1"},
    {u"status.stale", u"The server is not answering: figures from %1", u"服务器无响应：数据停留在 %1", u"伺服器無回應：資料停留在 %1"},
    {u"status.version", u"Version", u"版本", u"版本"},
    {u"status.uptime", u"Uptime", u"运行时间", u"運行時間"},
    {u"status.unknown", u"unknown", u"未知", u"未知"},
    {u"status.trend", u"CPU / Memory Trend", u"CPU / 内存趋势", u"CPU / 內存趨勢"},
    {u"status.cpu", u"CPU", u"CPU", u"CPU"},
    {u"status.memory", u"Memory", u"内存", u"內存"},
    {u"status.systemCpu", u"System CPU", u"系统 CPU", u"系統 CPU"},
    {u"status.systemMemory", u"System Memory", u"系统内存", u"系統內存"},
    {u"status.temperatures", u"Temperatures", u"温度", u"溫度"},
    {u"status.temp", u"Temp", u"温度", u"溫度"},
    {u"status.detectors", u"Detectors", u"检测器", u"檢測器"},
    {u"status.inference", u"Inference", u"推理", u"推理"},
    {u"status.gpus", u"GPUs", u"GPU", u"GPU"},
    {u"status.gpuUsage", u"GPU Usage", u"GPU 使用率", u"GPU 使用率"},
    {u"status.gpuMemory", u"GPU Memory", u"GPU 内存", u"GPU 內存"},
    {u"status.otherProcesses", u"Other Processes", u"其他进程", u"其他進程"},
    {u"status.systemStorage", u"System Storage", u"系统存储", u"系統存儲"},
    {u"status.noMounts", u"service.storage was not found in stats.", u"stats 中未找到 service.storage", u"stats 中未找到 service.storage"},
    {u"status.perCamera", u"Per-Camera Recording Storage", u"每个摄像头的录像存储", u"每個攝像頭的錄像存儲"},
    {u"status.noCameraStorage", u"/api/recordings/storage was not available.", u"未获取到 /api/recordings/storage", u"未獲取到 /api/recordings/storage"},
    {u"status.used", u"%1 used", u"已用 %1", u"已用 %1"},
    {u"status.free", u"%1 free", u"剩余 %1", u"剩餘 %1"},
    {u"status.usage", u"Usage", u"使用情况", u"使用情況"},
    {u"status.bandwidth", u"Bandwidth", u"带宽", u"帶寬"},
    {u"status.framesDetections", u"Frames / Detections", u"帧 / 检测", u"幀 / 檢測"},
    {u"status.frames", u"Frames", u"帧", u"幀"},
    {u"status.detections", u"Detections", u"检测", u"檢測"},
    {u"status.process", u"Process", u"进程", u"進程"},
    {u"status.capture", u"Capture", u"截图", u"截圖"},
    {u"status.ffmpeg", u"FFmpeg", u"FFmpeg", u"FFmpeg"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kStatusRegistration(kStatus);
} // namespace
