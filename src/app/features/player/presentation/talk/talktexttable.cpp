#include "textentry.h"

#include <array>

// The texts of the camera player's Talk tab.
namespace
{
// clang-format off
const auto kTalk = std::to_array<TextEntry>({
    {u"talk.streamLabel", u"go2rtc talk stream name", u"go2rtc 对讲流名称", u"go2rtc 對講串流名稱"},
    {u"talk.streamHint", u"Recommended: camera_twoway, for example front_door_twoway.", u"推荐配置为：摄像头名_twoway，例如 front_door_twoway。", u"建議配置為：攝像頭名_twoway，例如 front_door_twoway。"},
    {u"talk.endpoint", u"Endpoint: ", u"连接地址：", u"連線地址："},
    {u"talk.start", u"Start Talk", u"开始对讲", u"開始對講"},
    {u"talk.connectingButton", u"Connecting...", u"连接中...", u"連線中..."},
    {u"talk.stop", u"Stop Talk", u"停止对讲", u"停止對講"},
    {u"talk.mute", u"Mute", u"静音", u"靜音"},
    {u"talk.unmute", u"Unmute", u"取消静音", u"取消靜音"},
    {u"talk.selected", u"Selected go2rtc stream: ", u"已自动选择 go2rtc 流：", u"已自動選擇 go2rtc 串流："},
    {u"talk.enterName", u"Enter a go2rtc stream name.", u"请输入 go2rtc 流名称。", u"請輸入 go2rtc 串流名稱。"},
    {u"talk.permissionDenied", u"Microphone permission was denied.", u"麦克风权限被拒绝，无法开始对讲。", u"麥克風權限被拒絕，無法開始對講。"},
    {u"talk.noMicrophone", u"No microphone was found.", u"未找到麦克风，无法开始对讲。", u"未找到麥克風，無法開始對講。"},
    {u"talk.permissionUnavailable", u"Microphone permission could not be requested.", u"无法请求麦克风权限。", u"無法請求麥克風權限。"},
    {u"talk.connecting", u"Connecting to go2rtc WebRTC...", u"正在连接 go2rtc WebRTC...", u"正在連線 go2rtc WebRTC..."},
    {u"talk.connected", u"Talk connected. Press Stop to end.", u"对讲已连接，按“停止”结束。", u"對講已連線，按「停止」結束。"},
    {u"talk.established", u"WebRTC established, waiting for media.", u"WebRTC 已建立，正在等待音视频。", u"WebRTC 已建立，正在等待音訊。"},
    {u"talk.audioReceived", u"Camera audio received. You can talk now.", u"已收到摄像头音频，可以开始对讲。", u"已收到攝像頭音訊，可以開始對講。"},
    {u"talk.micMuted", u"Microphone muted", u"麦克风已静音", u"麥克風已靜音"},
    {u"talk.micEnabled", u"Microphone enabled", u"麦克风已开启", u"麥克風已開啟"},
    {u"talk.closed", u"Connection closed", u"连接已关闭", u"連線已關閉"},
    {u"talk.failed", u"Talk connection failed", u"对讲连接失败", u"對講連線失敗"},
    {u"talk.stopped", u"Talk stopped", u"对讲已停止", u"對講已停止"},
    {u"talk.noAnswer", u"go2rtc did not answer within 10 s.", u"go2rtc 在 10 秒内没有应答。", u"go2rtc 在 10 秒內沒有應答。"},
    {u"talk.answerFailed", u"The go2rtc answer could not be applied: ", u"无法应用 go2rtc 的应答：", u"無法套用 go2rtc 的應答："},
    {u"talk.tip", u"Tip: the camera must support two-way audio; Frigate/go2rtc must have WebRTC enabled and Docker should expose 8555 TCP/UDP. To avoid normal viewing occupying the speaker backchannel, use one normal stream with #backchannel=0 and a separate _twoway stream for talk.", u"提示：摄像头必须支持双向音频；Frigate/go2rtc 需要启用 WebRTC，Docker 需要映射 8555 TCP/UDP。为了避免普通预览占用摄像头扬声器 backchannel，建议在 go2rtc 中配置一个普通流 #backchannel=0，再配置一个独立的 _twoway 对讲流。", u"提示：攝像頭必須支援雙向音訊；Frigate/go2rtc 需要啟用 WebRTC，Docker 需要映射 8555 TCP/UDP。為了避免普通預覽佔用攝像頭喇叭 backchannel，建議在 go2rtc 中配置一個普通串流 #backchannel=0，再配置一個獨立的 _twoway 對講串流。"},
});
// clang-format on
const TextTables::Registration kTalkRegistration(kTalk);
} // namespace
