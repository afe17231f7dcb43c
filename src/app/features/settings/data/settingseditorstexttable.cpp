#include "textentry.h"

#include <array>

// The texts of the settings screen's server and MQTT editor sheets.
namespace
{
// clang-format off
const auto kEditors = std::to_array<TextEntry>({
    {u"settingsEditor.title", u"Server settings", u"服务器设置", u"服務器設置"},
    {u"settingsEditor.notConfigured", u"Not configured", u"未配置", u"未配置"},
    {u"settingsEditor.sslTitle", u"Enable SSL (HTTPS)", u"启用 SSL（HTTPS）", u"啟用 SSL（HTTPS）"},
    {u"settingsEditor.sslOn", u"Enabled uses HTTPS", u"已启用 HTTPS", u"已啓甪 HTTPS"},
    {u"settingsEditor.sslOff", u"Disabled uses HTTP", u"关闭则使用 HTTP", u"關閉則使用 HTTP"},
    {u"settingsEditor.modeIp", u"IP", u"IP", u"IP"},
    {u"settingsEditor.modeDomain", u"Domain", u"域名", u"網域"},
    {u"settingsEditor.hostLabel", u"IP address / domain", u"IP 地址 / 域名", u"IP 地址 / 域名"},
    {u"settingsEditor.hostHintDomain", u"Example：nvr.example.com", u"例如：nvr.example.com", u"例如：nvr.example.com"},
    {u"settingsEditor.hostHintIp", u"Example: 192.168.1.10", u"例如：192.168.1.10", u"例如：192.168.1.10"},
    {u"settingsEditor.helpDomain", u"Domain mode keeps your typed port. Leave port empty to use standard web defaults.", u"域名模式会保留你输入的端口。若留空，则使用标准网页默认端口", u"網域模式會保留你輸入的連接埠。若留空，則使用標準網頁預設連接埠"},
    {u"settingsEditor.helpIp", u"IP mode uses Frigate default ports automatically.", u"IP 模式会自动使用 Frigate 默认端口", u"IP 模式會自動使用 Frigate 預設連接埠"},
    {u"settingsEditor.port", u"Port", u"端口", u"端口"},
    {u"settingsEditor.preferHttps", u"Prefer HTTPS", u"优先使用 HTTPS", u"優先使用 HTTPS"},
    {u"settingsEditor.badCert", u"Ignore certificate errors (self-signed)", u"忽略证书错误（自签）", u"忽略證書錯誤（自簽）"},
    {u"settingsEditor.badCertHint", u"Enable only if you trust this server", u"仅在你确认服务器可信时开启", u"僅在你確認服務器可信時開啟"},
    {u"settingsEditor.authTitle", u"Authentication", u"身份验证", u"身份驗證"},
    {u"settingsEditor.authLine", u"Username / Password", u"用户 / 密码", u"用戶 / 密碼"},
    {u"settingsEditor.username", u"Username", u"用户名", u"用戶名"},
    {u"settingsEditor.password", u"Password", u"密码", u"密碼"},
    {u"settingsEditor.show", u"Show", u"显示", u"顯示"},
    {u"settingsEditor.hide", u"Hide", u"隐藏", u"隱藏"},
    {u"settingsEditor.test", u"Test Connection", u"测试连接", u"測試連接"},
    {u"settingsEditor.testing", u"Testing…", u"测试中…", u"測試中…"},
    {u"settingsEditor.import", u"Import", u"导入", u"導入"},
    {u"settingsEditor.cancel", u"Cancel", u"取消", u"取消"},
    {u"settingsEditor.save", u"Save", u"保存", u"保存"},
    {u"settingsEditor.saving", u"Loading…", u"加载中…", u"加載中…"},
    {u"settingsEditor.enterHost", u"Please enter an IP address / domain", u"请填写 IP 地址 / 域名", u"請填冩 IP 地址 / 域名"},
    {u"settingsEditor.invalidPort", u"Invalid port", u"端口不合法", u"端口不合法"},
    {u"settingsEditor.invalidAddress", u"Invalid server address", u"服务器地址不合法", u"服務器地址不合法"},
    {u"settingsEditor.testOk", u"✅ Connection successful", u"✅ 连接成功", u"✅ 連接成功"},
    {u"settingsEditor.testFailed", u"❌ Connection failed: ", u"❌ 连接失败：", u"❌ 連接失敗："},
    {u"settingsEditor.importFailed", u"❌ Import failed: ", u"❌ 导入失败：", u"❌ 導入失敗："},
    {u"settingsEditor.saveFailed", u"Save failed: ", u"保存失败：", u"保存失敗："},
    // The MQTT editor.
    {u"settingsEditor.mqttTitle", u"MQTT (PTZ)", u"MQTT（PTZ）", u"MQTT（PTZ）"},
    {u"settingsEditor.mqttClose", u"Close", u"关闭", u"關閉"},
    {u"settingsEditor.mqttHostLabel", u"Host (empty = follow server)", u"主机（留空=跟随服务器）", u"主機（留空=跟隨服務器）"},
    {u"settingsEditor.mqttHostHint", u"e.g. 192.168.1.10", u"例如 192.168.1.10", u"例如 192.168.1.10"},
    {u"settingsEditor.mqttUsername", u"Username (optional)", u"用户名（可选）", u"用戶名（可選）"},
    {u"settingsEditor.mqttPassword", u"Password (optional)", u"密码（可选）", u"密碼（可選）"},
    {u"settingsEditor.mqttPrefix", u"Topic Prefix", u"主题前缀", u"主題前綴"},
    {u"settingsEditor.mqttInvalidPort", u"Invalid MQTT port", u"MQTT 端口不合法", u"MQTT 端口不合法"},
    {u"settingsEditor.mqttNoHost", u"Unable to infer MQTT host. Please enter it manually.", u"无法推断 MQTT Host，请手动填写", u"無法推斷 MQTT Host，請手動填冩"},
    {u"settingsEditor.mqttTestOk", u"MQTT connection successful", u"MQTT 连接成功", u"✅ MQTT 連接成功"},
    {u"settingsEditor.mqttTestFailed", u"MQTT connection failed: ", u"MQTT 连接失败：", u"❌ MQTT 連接失敗："},
    {u"settingsEditor.mqttTestTimeout", u"MQTT connection failed: timeout", u"MQTT 连接失败：timeout", u"❌ MQTT 連接失敗：timeout"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kEditorsRegistration(kEditors);
} // namespace
