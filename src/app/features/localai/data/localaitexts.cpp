/*
 * Builds the English and Chinese descriptions of a camera event from the camera name, object
 * label, score and hour, plus the scene flags in the advanced form. The four builders at the end
 * pick a row of fixed fragments through rowFor and join it with the camera, time, scene and
 * confidence phrases, in the order the fragments were written for. Label, camera and hour are
 * sorted into kinds by shared helpers, so both languages agree on them. The scene and confidence
 * conditions are written out once per language and have to be changed in pairs. Nothing here keeps
 * state.
 */
#include "localaitexts.h"

#include <array>

namespace
{
// The fixed fragments for one object kind. They are joined without separators, so each one carries
// its own spaces and punctuation; dropping a leading or trailing space runs two words together in
// the result.
struct KindRow {
    // Compared with the result of canonicalLabel, so it has to be spelled exactly as that function
    // returns it.
    const char16_t *kind;
    // The slots are: between camera and time, between time and confidence, and after the
    // confidence. The last one closes the sentence, because confidenceEn returns no full stop.
    const char16_t *enTemplate[3];
    // Chinese puts the time before the verb, so two slots are enough: one after the time and one
    // after the confidence.
    const char16_t *zhTemplate[2];
    // The first slot sits between camera and time. The second follows the scene sentence, so it
    // starts with the full stop for that sentence and ends with a space before the confidence.
    const char16_t *enAdvanced[2];
    // The first slot follows the time and ends its own sentence. The second follows the scene
    // text, closes it, and ends with a full stop so that the confidence starts a new sentence.
    const char16_t *zhAdvanced[2];
};

// clang-format off
// The last row serves every label that is not one of the nine kinds.
const std::array<KindRow, 10> kRows { {
    {u"person",
     {u" detected a person ", u". The person may be passing through, approaching, or staying within the monitored area. ", u"; review the recording to confirm the exact activity."},
     {u"检测到有人出现在画面中，可能正在经过、靠近或停留在监控区域。", u"，建议结合录像确认具体行为。"},
     {u" captured person activity ", u". A person may be entering, passing through, or staying in the monitored area. Review the recording to confirm whether the person approached the entrance, vehicle, or package area. "},
     {u"捕捉到人员活动。", u"。画面中疑似有人进入、经过或停留在监控区域，建议重点查看人员靠近门口、车辆或包裹区域的动作。"}},
    {u"car",
     {u" detected a vehicle ", u". The vehicle may be passing by, parked, or stopped near the monitored area. ", u"."},
     {u"检测到车辆出现在画面中，车辆可能正在经过、停靠或停留在监控区域附近。", u"。"},
     {u" captured a vehicle-related event ", u". A vehicle may be passing by, parked, or stopped near the monitored area. Review the recording to confirm whether it entered the driveway, approached the entrance, or simply passed through. "},
     {u"捕捉到车辆相关画面。", u"。画面中疑似有车辆经过、停靠或停留在监控区域附近，可结合录像确认车辆是否进入车道、靠近门口或只是路过。"}},
    {u"package",
     {u" detected a possible package or box ", u". This may be related to a delivery, pickup, or an item left near the entrance. ", u"."},
     {u"检测到疑似包裹或箱子，可能与投递、取件或门口物品变化有关。", u"，建议检查画面中的门口或地面区域。"},
     {u" captured a possible package, box, or item change near the entrance ", u". Check the doorway, ground area, or entrance area to confirm a delivery, pickup, or moved item. "},
     {u"捕捉到疑似包裹、箱子或门口物品变化。", u"。建议查看门口、地面或入口附近，确认是否有投递、取件或物品被移动。"}},
    {u"dog",
     {u" detected a dog ", u". The dog may be passing through or staying within the monitored area. ", u"."},
     {u"检测到一只狗出现在画面中，可能正在经过或停留在监控区域内。", u"。"},
     {u" captured dog or pet activity ", u". An animal may be passing through, staying, or moving near the monitored area. Review the recording to confirm whether it entered the yard, doorway, or driveway. "},
     {u"捕捉到狗或宠物活动。", u"。画面中可能有动物经过、停留或靠近监控区域，建议结合录像确认是否进入院子、门口或车道。"}},
    {u"cat",
     {u" detected a cat ", u". The cat may be passing through or staying within the monitored area. ", u"."},
     {u"检测到一只猫出现在画面中，可能正在经过或停留在监控区域内。", u"。"},
     {u" captured cat or small animal activity ", u". The animal may be passing through or staying in the monitored area. Review the recording for its movement direction and location. "},
     {u"捕捉到猫或小动物活动。", u"。画面中可能有动物经过或停留，建议结合录像确认具体移动方向和停留位置。"}},
    {u"pet",
     {u" detected a pet or small animal ", u". There may be animal activity in the monitored area. ", u"."},
     {u"检测到宠物或小动物活动，画面中可能有动物经过或停留。", u"。"},
     {u" captured pet or small animal activity ", u". There may be animal movement near the monitored area. "},
     {u"捕捉到宠物或小动物活动。", u"。画面中可能有动物经过、停留或靠近监控区域。"}},
    {u"bicycle",
     {u" detected a bicycle ", u". Someone may be riding past, or a bicycle may be parked near the monitored area. ", u"."},
     {u"检测到自行车出现在画面中，可能有人骑行经过或自行车停放在监控区域附近。", u"。"},
     {u" captured a bicycle-related event ", u". Someone may be riding past, or a bicycle may be parked near the monitored area. Review the recording to confirm its movement direction. "},
     {u"捕捉到自行车相关画面。", u"。可能有人骑车经过，或自行车停放在监控区域附近，建议结合录像确认移动方向。"}},
    {u"motorcycle",
     {u" detected a motorcycle ", u". It may be passing by or parked near the monitored area. ", u"."},
     {u"检测到摩托车出现在画面中，可能正在经过或停放在监控区域附近。", u"。"},
     {u" captured a motorcycle-related event ", u". A motorcycle may be passing by, parked, or stopped near the monitored area. "},
     {u"捕捉到摩托车相关画面。", u"。可能有摩托车经过、停靠或停留在监控区域附近。"}},
    {u"bag",
     {u" detected a bag or backpack ", u". This may be related to a person passing by, a delivery, or an item placed in the monitored area. ", u"."},
     {u"检测到袋子或背包类物品，可能与人员经过、投递或物品放置有关。", u"。"},
     {u" captured a bag, backpack, or similar item ", u". The item may be related to a person passing by, a delivery, or something placed in the monitored area. Review the surrounding footage for context. "},
     {u"捕捉到袋子、背包或类似物品。", u"。该物品可能与人员经过、投递或物品放置有关，建议查看前后几秒录像确认来源。"}},
    {u"",
     {u" detected activity or an object change ", u". ", u"; review the recording for more details."},
     {u"检测到画面中有目标活动或物体变化。", u"，建议打开录像进一步确认具体情况。"},
     {u" captured a scene change ", u". Advanced mode combines the local model result, Frigate event label, and basic image characteristics to produce this description; review the recording for the exact object and action. "},
     {u"捕捉到画面变化。", u"。当前高级模式会结合本机模型结果、Frigate事件标签和画面基础特征生成描述；建议打开录像确认具体对象和动作。"}},
} };
// clang-format on

QString s(const char16_t *text)
{
    // Without a length, fromUtf16 reads up to the terminating zero, which the string literals used
    // here have.
    return QString::fromUtf16(text);
}

// Returns a reference into the static table, so it stays valid after the call and needs no copy.
const KindRow &rowFor(const QString &label)
{
    const QString kind = LocalAiTexts::canonicalLabel(label);
    for (const KindRow &row : kRows) {
        if (kind == QStringView(row.kind))
            return row;
    }
    // The last row has an empty kind and canonicalLabel never returns an empty string, so that row
    // is reached by falling out of the loop. "object" and cleaned labels such as "bird" end here;
    // a new row has to go before it.
    return kRows.back();
}

enum class Camera { Current, FrontDoor, Driveway, Garage, Backyard, Named };

// Expects a trimmed name, since the tests for empty and "-" would miss surrounding spaces. The
// first match wins, so the order of the tests decides names that contain several words.
Camera cameraKind(const QString &trimmed)
{
    const QString lower = trimmed.toLower();
    if (lower.isEmpty() || lower == QLatin1String("-"))
        return Camera::Current;
    // Tested before the yard words, so "Front Yard" counts as FrontDoor and not as Backyard.
    if (lower.contains(QLatin1String("front")) || lower.contains(QLatin1String("door"))
        || lower.contains(QLatin1String("porch")))
        return Camera::FrontDoor;
    if (lower.contains(QLatin1String("drive")))
        return Camera::Driveway;
    if (lower.contains(QLatin1String("garage")))
        return Camera::Garage;
    if (lower.contains(QLatin1String("back")) || lower.contains(QLatin1String("yard")))
        return Camera::Backyard;
    // No known word was found; the callers put the trimmed name itself into the text.
    return Camera::Named;
}

enum class Daytime { Morning, Day, Evening, Night };

// The ranges include both ends and leave no gap between 5 and 19: 10 is Morning, 11 is Day, 17 is
// Evening.
Daytime daytime(int hour)
{
    if (hour >= 5 && hour <= 10)
        return Daytime::Morning;
    if (hour >= 11 && hour <= 16)
        return Daytime::Day;
    if (hour >= 17 && hour <= 19)
        return Daytime::Evening;
    // Covers 20 to 23 and 0 to 4, and also any value outside 0 to 23.
    return Daytime::Night;
}
} // namespace

namespace LocalAiTexts
{
// Matches mostly by substring and stops at the first hit, so the order of the tests is part of the
// result: "box_truck" becomes "box truck", matches "truck" and gives "car" before "box" is tried.
QString canonicalLabel(const QString &label)
{
    // Trimming comes after the underscores have become spaces, so "_dog_" is cleaned to "dog" as
    // well. The parts below are lower case because contains is case-sensitive by default.
    const QString c = label.toLower().replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
    const auto has = [&c](const char *part) {
        return c.contains(QLatin1String(part));
    };
    // "man" and "woman" have to match whole, since "man" as a substring would also turn "manhole"
    // into a person.
    if (has("person") || has("people") || c == QLatin1String("man") || c == QLatin1String("woman"))
        return QStringLiteral("person");
    if (has("car") || has("vehicle") || has("truck") || has("bus") || has("van"))
        return QStringLiteral("car");
    if (has("package") || has("box") || has("parcel"))
        return QStringLiteral("package");
    // The specific animals come before the general words, so "pet dog" gives "dog" and not "pet".
    if (has("dog"))
        return QStringLiteral("dog");
    if (has("cat"))
        return QStringLiteral("cat");
    if (has("pet") || has("animal"))
        return QStringLiteral("pet");
    if (has("bicycle"))
        return QStringLiteral("bicycle");
    // Has to come before the "bike" test: "motorbike" contains "bike" and would otherwise become a
    // bicycle.
    if (has("motorbike"))
        return QStringLiteral("motorcycle");
    if (has("bike"))
        return QStringLiteral("bicycle");
    if (has("motorcycle"))
        return QStringLiteral("motorcycle");
    // "backpack" does not contain "bag", so it needs its own test.
    if (has("bag") || has("backpack"))
        return QStringLiteral("bag");
    // An unknown label is kept in its cleaned form. A numbered placeholder such as "object #12"
    // carries no name, so it is reduced to "object", as is an empty label.
    if (!c.isEmpty() && !c.startsWith(QLatin1String("object #")))
        return c;
    return QStringLiteral("object");
}

QString cameraEn(const QString &camera)
{
    const QString name = camera.trimmed();
    // There is no default case, so a compiler can warn when a new Camera value is left out here.
    switch (cameraKind(name)) {
    case Camera::Current:
        return QStringLiteral("the current camera");
    case Camera::FrontDoor:
        return QStringLiteral("the front door camera");
    case Camera::Driveway:
        return QStringLiteral("the driveway camera");
    case Camera::Garage:
        return QStringLiteral("the garage camera");
    case Camera::Backyard:
        return QStringLiteral("the backyard camera");
    case Camera::Named:
        break;
    }
    // The name keeps its original case, since only the copy used for matching is lowered: " Pool "
    // gives "the Pool camera".
    return QStringLiteral("the ") + name + QStringLiteral(" camera");
}

QString cameraZh(const QString &camera)
{
    const QString name = camera.trimmed();
    switch (cameraKind(name)) {
    case Camera::Current:
        return s(u"当前摄像头");
    case Camera::FrontDoor:
        return s(u"前门摄像头");
    case Camera::Driveway:
        return s(u"车道摄像头");
    case Camera::Garage:
        return s(u"车库摄像头");
    case Camera::Backyard:
        return s(u"后院摄像头");
    case Camera::Named:
        break;
    }
    // The fragment starts with a space that separates the user's own name from the Chinese word;
    // the fixed names above have none.
    return name + s(u" 摄像头");
}

QString timeEn(int hour)
{
    switch (daytime(hour)) {
    case Daytime::Morning:
        return QStringLiteral("in the morning");
    case Daytime::Day:
        return QStringLiteral("during the day");
    case Daytime::Evening:
        return QStringLiteral("in the evening");
    case Daytime::Night:
        break;
    }
    return QStringLiteral("at night");
}

QString timeZh(int hour)
{
    switch (daytime(hour)) {
    case Daytime::Morning:
        return s(u"早晨");
    case Daytime::Day:
        return s(u"白天");
    case Daytime::Evening:
        return s(u"傍晚");
    case Daytime::Night:
        break;
    }
    return s(u"夜间");
}

QString sceneEn(const LocalAiSceneInfo &scene)
{
    // dim is tested first, so it wins if both flags are set; with neither set the lighting counts
    // as normal.
    QString text = scene.dim ? QStringLiteral("The scene appears dim, likely at night or in low light")
        : scene.bright       ? QStringLiteral("The scene is bright with good overall visibility")
                             : QStringLiteral("The scene has normal lighting and the main area is visible");
    // Contrast is independent of brightness and is added to whichever sentence was chosen. The
    // text ends without a full stop, which the caller's next fragment supplies.
    if (scene.highContrast)
        text += QStringLiteral(", with noticeable contrast");
    return text;
}

QString sceneZh(const LocalAiSceneInfo &scene)
{
    QString text = scene.dim ? s(u"画面光线较暗，可能是夜间或低光环境")
        : scene.bright       ? s(u"画面光线较亮，整体可见度较好")
                             : s(u"画面光线正常，主要区域可见");
    if (scene.highContrast)
        text += s(u"，明暗对比较明显");
    return text;
}

// Both limits belong to the higher level: 0.7 is high, 0.3 to just below 0.7 is moderate.
QString confidenceEn(double score)
{
    if (score >= 0.7)
        return QStringLiteral("The model confidence is high");
    if (score >= 0.3)
        return QStringLiteral("The model confidence is moderate");
    // A low score is not called low; the text names the other sources instead. NaN also ends here,
    // because its comparisons are false.
    return QStringLiteral("This description is mainly based on the event label and image characteristics");
}

// Uses the same limits as confidenceEn; if they differed, the two languages would rate one score
// differently.
QString confidenceZh(double score)
{
    if (score >= 0.7)
        return s(u"模型置信度较高");
    if (score >= 0.3)
        return s(u"模型置信度中等");
    return s(u"主要根据事件标签和画面特征生成描述");
}

// For "front_door", "person", 0.8 and hour 8 this gives "the front door camera detected a person
// in the morning. The person may be passing through, ... The model confidence is high; review the
// recording ...".
QString englishDetailed(const QString &camera, const QString &label, double score, int hour)
{
    const KindRow &row = rowFor(label);
    return cameraEn(camera) + s(row.enTemplate[0]) + timeEn(hour) + s(row.enTemplate[1]) + confidenceEn(score)
        + s(row.enTemplate[2]);
}

// The order is camera, the particle for "at", time, finding, confidence, ending. The particle is
// added here, so the rows must not repeat it.
QString chineseDetailed(const QString &camera, const QString &label, double score, int hour)
{
    const KindRow &row = rowFor(label);
    return cameraZh(camera) + s(u"在") + timeZh(hour) + s(row.zhTemplate[0]) + confidenceZh(score)
        + s(row.zhTemplate[1]);
}

QString
englishAdvanced(const QString &camera, const QString &label, const LocalAiSceneInfo &scene, double score, int hour)
{
    const KindRow &row = rowFor(label);
    // The time sentence is closed here, because the row's second fragment starts with the full
    // stop that belongs to the scene sentence. The last full stop is added here too, as the
    // advanced rows have no fragment after the confidence.
    return cameraEn(camera) + s(row.enAdvanced[0]) + timeEn(hour) + QStringLiteral(". ") + sceneEn(scene)
        + s(row.enAdvanced[1]) + confidenceEn(score) + QLatin1Char('.');
}

QString
chineseAdvanced(const QString &camera, const QString &label, const LocalAiSceneInfo &scene, double score, int hour)
{
    const KindRow &row = rowFor(label);
    // Unlike the English form, no full stop is added after the time: the row's first fragment
    // completes that sentence and brings its own.
    return cameraZh(camera) + s(u"在") + timeZh(hour) + s(row.zhAdvanced[0]) + sceneZh(scene) + s(row.zhAdvanced[1])
        + confidenceZh(score) + s(u"。");
}
} // namespace LocalAiTexts
