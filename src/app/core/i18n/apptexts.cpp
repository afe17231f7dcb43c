#include "apptexts.h"

#include "textentry.h"

#include <QHash>

namespace
{
// clang-format off
const TextEntry kEntries[] = {
    {u"save", u"Save", u"保存", u"保存"},
    {u"ok", u"OK", u"确定", u"確定"},
    {u"cancel", u"Cancel", u"取消", u"取消"},
    {u"previousMonth", u"Previous month", u"上个月", u"上個月"},
    {u"nextMonth", u"Next month", u"下个月", u"下個月"},
    {u"retry", u"Retry", u"重试", u"重試"},
    {u"loading", u"Loading…", u"加载中…", u"加載中…"},
    {u"loadFailed", u"Load failed", u"加载失败", u"加載失敗"},
    {u"noServer", u"No server configured", u"未配置服务器", u"未配置伺服器"},
    {u"time", u"Time", u"时间", u"時間"},
    {u"camera", u"Camera", u"摄像头", u"攝像頭"},
    {u"clip", u"clip", u"片段", u"片段"},
    {u"dash", u"—", u"—", u"—"},
    {u"noEvents", u"No events", u"暂无事件", u"暫無事件"},
    {u"noEventsHint", u"Try changing camera/date/type or refresh", u"尝试切换摄像头/日期/类别或刷新", u"嚐試切換攝像頭/日期/類別或刷新"},
    {u"noEventSnapshot", u"No snapshot available — can't submit to Frigate+", u"当前事件没有可用快照，无法提交到 Frigate+", u"當前事件沒有可用快照，無法提交到 Frigate+"},
    {u"eventLabel", u"Label", u"标签", u"標籤"},
    {u"eventSubLabel", u"Sub label", u"标签(子标签)", u"標籤(子標籤)"},
    {u"eventDescription", u"Description", u"描述", u"描述"},
    {u"eventDescriptionHint", u"Add notes (saved to /api/events/:id/description)", u"写点备注（保存到 /api/events/:id/description）", u"寫點備註（儲存到 /api/events/:id/description）"},
    {u"eventEdit", u"Edit", u"编辑", u"編輯"},
    {u"eventYes", u"Yes", u"是", u"是"},
    {u"eventNo", u"No", u"否", u"否"},
    {u"eventTopScore", u"Top score", u"最高得分", u"最高分數"},
    {u"eventThumb", u"Thumb", u"缩略图", u"縮圖"},
    {u"eventThumbScore", u"Thumb score", u"缩略图得分", u"縮圖分數"},
    {u"eventNoImage", u"No image", u"无图片", u"無圖片"},
    {u"eventNoVideo", u"No clip", u"没有视频", u"沒有影片"},
    {u"eventTabSnapshot", u"Snapshot", u"快照", u"快照"},
    {u"eventDownloadVideo", u"Download Video", u"下载视频", u"下載影片"},
    {u"eventFullscreenPlay", u"Fullscreen", u"全屏播放", u"全螢幕播放"},
    {u"eventPrevFrame", u"Prev", u"上一帧", u"上一幀"},
    {u"eventNextFrame", u"Next", u"下一帧", u"下一幀"},
    {u"eventKeyFrame", u"Key frame", u"关键帧", u"關鍵幀"},
    {u"eventFalsePositive", u"False positive", u"误报", u"誤報"},
    {u"eventSubmitToPlus", u"Submit to Frigate+", u"提交至 Frigate+", u"提交至 Frigate+"},
    {u"eventSubmittedToPlus", u"Submitted to Frigate+", u"已提交到 Frigate+", u"已提交到 Frigate+"},
    {u"eventDuplicateSubmitDisabled", u"Already submitted. Duplicate submissions are disabled.", u"该事件已提交，已禁止重复提交", u"此事件已提交，已禁止重複提交"},
    {u"eventLifecycleInsufficientData", u"Not enough time/camera info to generate lifecycle preview.", u"没有足够的时间范围/摄像头信息来生成生命周期预览", u"沒有足夠的時間範圍/攝影機資訊來產生生命週期預覽"},
    {u"eventObjectIsLabel", u"Is this object \"%1\"?", u"这个对象是 %1 吗？", u"這個物件是 %1 嗎？"},
    {u"eventSubmittedToPlusWithId", u"Submitted to Frigate+ (%1)", u"已提交到 Frigate+（%1）", u"已提交到 Frigate+（%1）"},
};
// clang-format on

QList<std::span<const TextEntry>> &registered()
{
    static QList<std::span<const TextEntry>> tables;
    return tables;
}

const QHash<QStringView, const TextEntry *> &index()
{
    static const auto byKey = [] {
        QHash<QStringView, const TextEntry *> map;
        for (const auto &table : TextTables::all()) {
            for (const TextEntry &e : table)
                map.insert(QStringView(e.key), &e);
        }
        return map;
    }();
    return byKey;
}
} // namespace

std::span<const TextEntry> TextTables::common()
{
    return kEntries;
}

QList<std::span<const TextEntry>> TextTables::all()
{
    return QList<std::span<const TextEntry>> { common() } + registered();
}

TextTables::Registration::Registration(std::span<const TextEntry> table)
{
    registered().append(table);
}

namespace AppTexts
{
QString text(LocaleRules::TextClass textClass, QStringView key)
{
    const TextEntry *entry = index().value(key);
    if (!entry)
        return {};
    return LocaleRules::pick(textClass,
        QString::fromUtf16(entry->english),
        QString::fromUtf16(entry->simplified),
        QString::fromUtf16(entry->traditional));
}

QStringList keys()
{
    QStringList out;
    for (const auto &table : TextTables::all()) {
        for (const TextEntry &e : table)
            out << QString::fromUtf16(e.key);
    }
    return out;
}
} // namespace AppTexts
