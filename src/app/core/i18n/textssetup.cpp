#include "textentry.h"

namespace
{
// clang-format off
const TextEntry kEntries[] = {
    {u"setup.credentialsRefused", u"The server refused the user name or password.",
        u"服务器拒绝了用户名或密码。", u"伺服器拒絕了使用者名稱或密碼。"},
    {u"setup.noKeyring", u"No keyring is available: the password is kept for this run only and must be entered again next time.",
        u"没有可用的密钥环：密码仅在本次运行中保留，下次需要重新输入。", u"沒有可用的金鑰圈：密碼僅在本次執行中保留，下次需要重新輸入。"},
};
// clang-format on
} // namespace

// The texts of the server setup page and the discovery sheet live in this table.
std::span<const TextEntry> TextTables::setup()
{
    return kEntries;
}
