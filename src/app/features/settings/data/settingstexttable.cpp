#include "textentry.h"

#include <array>

// The texts of the Settings section: the screen, the server banner, the two sheets and About.
namespace
{
// clang-format off
const auto kSettings = std::to_array<TextEntry>({
    {u"settings.title", u"Settings", u"设置", u"設置"},
    {u"settings.loadFailed", u"Load failed: %1", u"加载失败：%1", u"加載失敗：%1"},
    {u"settings.sectionServer", u"Frigate server", u"Frigate 服务器", u"Frigate 服務器"},
    {u"settings.serverAddress", u"Server address", u"服务器地址", u"服務器地址"},
    {u"settings.notConfigured", u"Not configured (tap to add)", u"未配置（点击添加）", u"未配置（點擊添加）"},
    {u"settings.mqtt", u"MQTT (PTZ)", u"MQTT（PTZ）", u"MQTT（PTZ）"},
    {u"settings.mqttSubtitle", u"Host=%1  Port=%2  Prefix=%3", u"主机=%1  端口=%2  前缀=%3", u"主機=%1  端口=%2  前綴=%3"},
    {u"settings.followServer", u"follow server", u"跟随服务器", u"跟隨服務器"},
    {u"settings.exit", u"Exit", u"退出", u"退出"},
    {u"settings.exitSubtitle", u"Delete configuration and return to login page", u"删除配置并返回登录页", u"刪除配置並返回登錄頁"},
    {u"settings.language", u"Language", u"语言", u"語言"},
    {u"settings.loading", u"Loading…", u"加载中…", u"加載中…"},
    {u"settings.theme", u"Theme", u"主题", u"主題"},
    {u"settings.themeSettings", u"Theme settings", u"主题设置", u"主題設置"},
    {u"settings.followSystem", u"Follow system", u"跟随系统", u"跟隨系統"},
    {u"settings.light", u"Light", u"浅色", u"淺色"},
    {u"settings.dark", u"Dark", u"深色", u"深色"},
    {u"settings.sectionFirebase", u"Firebase configuration", u"Firebase 配置", u"Firebase 配置"},
    {u"settings.notificationMode", u"Notification mode", u"通知模式", u"通知模式"},
    {u"settings.tokenNotFetched", u"Token not fetched", u"未获取 Token", u"未獲取 Token"},
    {u"settings.sectionLocal", u"Local notifications (foreground polling)", u"本地通知（前台轮询）", u"本地通知（前台輪詢）"},
    {u"settings.enableLocal", u"Enable local notifications", u"启用本地通知", u"啟用本地通知"},
    {u"settings.sectionCache", u"Cache management", u"缓存管理", u"緩存管理"},
    {u"settings.cleanCache", u"Clean export cache", u"清理导出缓存", u"清理導出緩存"},
    {u"settings.exportCache", u"export cache", u"导出缓存", u"導出緩存"},
    {u"settings.sectionSystem", u"System", u"系统", u"系統"},
    {u"settings.systemStatus", u"System (System status)", u"系统（系统状态）", u"系統（系統狀態）"},
    {u"settings.systemStatusSubtitle", u"General / Storage / Cameras", u"常规 / 存储 / 摄像头", u"常規 / 存儲 / 攝像頭"},
    {u"settings.viewLogs", u"View logs", u"查看日志", u"查看日誌"},
    {u"settings.faces", u"Face Management", u"人脸管理", u"人臉管理"},
    {u"settings.facesSubtitle", u"Face Library · /api/faces", u"人脸库 · /api/faces", u"人臉庫 · /api/faces"},
    {u"settings.classification", u"Classification Manager", u"分类管理", u"分類管理"},
    {u"settings.classificationSubtitle", u"Train & manage classification models", u"训练并管理分类模型", u"訓練並管理 AI 分類模型"},
    {u"settings.localModels", u"Local model manager", u"本机模型管理", u"本機模型管理"},
    {u"settings.localModelsSubtitle", u"Used for intelligent image recognition to generate descriptions for event images.", u"用于事件图片识别添加描述", u"用於事件圖片識別添加描述"},
    {u"settings.sectionAbout", u"About & Maintenance", u"关于与维护", u"關於與維護"},
    {u"settings.aboutSoftware", u"About Software", u"关于软件", u"關於軟件"},
    {u"settings.aboutSoftwareSubtitle", u"About · Quorvel Nvr", u"关于 · Quorvel Nvr", u"關於 · Quorvel Nvr"},
    {u"settings.restart", u"Restart system", u"重启系统", u"重啟系統"},
    {u"settings.restartSubtitle", u"Call /api/restart", u"调用 /api/restart", u"調用 /api/restart"},
    {u"settings.pending", u"This page is not available yet.", u"此页面暂不可用。", u"此頁面暫不可用。"},
    // The server banner.
    {u"settings.bannerTitle", u"Frigate Server", u"Frigate 服务器", u"Frigate 服務器"},
    {u"settings.versionLoading", u"Version: …", u"版本：…", u"版本：…"},
    {u"settings.versionValue", u"Version: %1", u"版本：%1", u"版本：%1"},
    {u"settings.versionNone", u"Version: -", u"版本：-", u"版本：-"},
    {u"settings.uptimeLoading", u"Uptime: …", u"运行时间：…", u"運行時間：…"},
    {u"settings.uptimeValue", u"Uptime: %1", u"运行时间：%1", u"運行時間：%1"},
    {u"settings.uptimeNone", u"Uptime: -", u"运行时间：-", u"運行時間：-"},
    // The language and theme sheets.
    {u"settings.current", u"Current: %1", u"当前：%1", u"當前：%1"},
    {u"settings.langZhHans", u"Chinese (Simplified)", u"中文（简体）", u"中文（簡體）"},
    {u"settings.langZhHant", u"Chinese (Traditional)", u"中文（繁體）", u"中文（繁體）"},
    {u"settings.langEn", u"English", u"英语", u"英語"},
    {u"settings.cancel", u"Cancel", u"取消", u"取消"},
    {u"settings.save", u"Save", u"保存", u"保存"},
    {u"settings.themeColor", u"Theme color", u"主题色", u"主題色"},
    {u"settings.done", u"Done", u"完成", u"完成"},
    // About.
    {u"settings.about", u"About", u"关于", u"關於"},
    {u"settings.tagline", u"Easy Management", u"简单管理", u"簡單管理"},
    {u"settings.aboutVersion", u"Version %1 (%2)", u"版本 %1（%2）", u"版本 %1（%2）"},
    {u"settings.aboutVersionNone", u"Version -", u"版本 -", u"版本 -"},
    {u"settings.copyright", u"© 2026 Quorvel Nvr", u"© 2026 Quorvel Nvr", u"© 2026 Quorvel Nvr"},
    {u"settings.rights", u"All rights reserved.", u"保留所有权利。", u"保留所有權利。"},
    // The label and subtitle of the home shell's section; the subtitle exists in English only.
    {u"settings.section", u"Settings", u"设置", u"設置"},
    {u"settings.sectionSubtitle", u"Server and app settings", u"服务器与应用设置", u"服務器與應用設置"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kSettingsRegistration(kSettings);
} // namespace
