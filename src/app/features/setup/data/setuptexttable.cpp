#include "textentry.h"

#include <array>

// The texts of the server setup page and the discovery sheet live in this table.
namespace
{
// clang-format off
const auto kSetup = std::to_array<TextEntry>({
    {u"setup.sslSwitch", u"Enable SSL (HTTPS)", u"启用 SSL（HTTPS）", u"啟用 SSL（HTTPS）"},
    {u"setup.sslOn", u"Enabled uses HTTPS", u"已启用 HTTPS", u"已啓甪 HTTPS"},
    {u"setup.sslOff", u"Disabled uses HTTP", u"关闭则使用 HTTP", u"關閉則使用 HTTP"},
    {u"setup.modeIp", u"IP", u"IP", u"IP"},
    {u"setup.modeDomain", u"Domain", u"域名", u"網域"},
    {u"setup.addressLabel", u"IP address / domain", u"IP 地址 / 域名", u"IP 地址 / 域名"},
    {u"setup.addressHintIp", u"Example: 192.168.1.20", u"例如：192.168.1.20", u"例如：192.168.1.20"},
    {u"setup.addressHintDomain", u"Example：nvr.example.com", u"例如：nvr.example.com", u"例如：nvr.example.com"},
    {u"setup.lanDiscovery", u"LAN discovery", u"局域网发现", u"局域網發現"},
    {u"setup.modeLineDomain", u"Leave port empty to use standard web defaults", u"留空端口即可使用标准的 Web 默认端口", u"留空端口即可使用標準的 Web 默認端口"},
    {u"setup.modeLineIp", u"IP mode uses Frigate default ports automatically", u"IP 模式自动使用 Frigate 的默认端口", u"IP 模式自動使用 Frigate 的默認端口"},
    {u"setup.port", u"Port", u"端口", u"端口"},
    {u"setup.preferHttps", u"Prefer HTTPS", u"优先使用 HTTPS", u"優先使用 HTTPS"},
    {u"setup.allowBadCert", u"Ignore certificate errors (self-signed)", u"忽略证书错误（自签）", u"忽略證書錯誤（自簽）"},
    {u"setup.allowBadCertHint", u"Enable only if you trust this server", u"仅在你确认服务器可信时开启", u"僅在你確認服務器可信時開啟"},
    {u"setup.auth", u"Authentication", u"身份验证", u"身份驗證"},
    {u"setup.authHint", u"Username / Password", u"用户 / 密码", u"用戶 / 密碼"},
    {u"setup.username", u"Username", u"用户名", u"用戶名"},
    {u"setup.password", u"Password", u"密码", u"密碼"},
    {u"setup.show", u"Show", u"显示", u"顯示"},
    {u"setup.hide", u"Hide", u"隐藏", u"隱藏"},
    {u"setup.testConnection", u"Test Connection", u"测试连接", u"測試連接"},
    {u"setup.import", u"Import", u"导入", u"導入"},
    {u"setup.login", u"Login", u"登录", u"登錄"},
    {u"setup.noAddressLogin", u"Please enter IP address / domain", u"请填写 IP 地址 / 域名", u"請填冩 IP 地址 / 域名"},
    {u"setup.noUsername", u"Please enter username", u"请输入用户名", u"請輸入使用者名稱"},
    {u"setup.noPassword", u"Please enter password", u"请输入密码", u"請輸入密碼"},
    {u"setup.noAddressTest", u"Please enter the server address first", u"请先填写服务器地址", u"請先填冩服務器地址"},
    {u"setup.testOk", u"✅ Connection successful", u"✅ 连接成功", u"✅ 連接成功"},
    {u"setup.testFailed", u"❌ Connection failed: ", u"❌ 连接失败：", u"❌ 連接失敗："},
    {u"setup.timedOut", u"Request timed out", u"请求超时", u"請求逾時"},
    {u"setup.importOk", u"✅ Imported camera configuration from Frigate (%1 cameras)", u"✅ 已从 Frigate 导入摄像头配置（%1 路）", u"✅ 已從 Frigate 導入攝像頭配置（%1 路）"},
    {u"setup.importFailed", u"❌ Import failed: ", u"❌ 导入失败：", u"❌ 導入失敗："},
    {u"setup.noCameras", u"Camera configuration was not found (/api/config cameras is empty)", u"未读取到摄像头配置（/api/config 中 cameras 为空）", u"未讀取到攝像頭配置（/api/config 中 cameras 爲空）"},
    {u"setup.noneFound", u"(None found)", u"（未发现）", u"（未發現）"},
    {u"setup.noLanIp", u"Cannot get LAN IP (make sure you are on Wi-Fi/LAN)", u"获取不到局域网 IP（请确保在 Wi-Fi/局域网环境）", u"獲取不到局域網 IP（請確保在 Wi-Fi/局域網環境）"},
    {u"setup.invalidIp", u"Invalid IP: ", u"IP 不合法：", u"IP 不合法："},
    {u"setup.needsLogin", u"Login required", u"需要登录", u"需要登入"},
    {u"setup.credentialsRefused", u"The server refused the user name or password.",
        u"服务器拒绝了用户名或密码。", u"伺服器拒絕了使用者名稱或密碼。"},
    {u"setup.noKeyring", u"No keyring is available: the password is kept for this run only and must be entered again next time.",
        u"没有可用的密钥环：密码仅在本次运行中保留，下次需要重新输入。", u"沒有可用的金鑰圈：密碼僅在本次執行中保留，下次需要重新輸入。"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kSetupRegistration(kSetup);
} // namespace
