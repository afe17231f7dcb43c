#include "shellsections.h"
#include "textentry.h"

// The Cameras section, the first of the home shell. Its subtitle exists in English only.
namespace
{
// clang-format off
const TextEntry kCamerasTexts[] = {
    {u"shell.cameras", u"Cameras", u"摄像头", u"攝像頭"},
    {u"shell.camerasSubtitle", u"Live monitor center", u"Live monitor center", u"Live monitor center"},
};
// clang-format on

const TextTables::Registration kCamerasTextsRegistration(kCamerasTexts);
const ShellSections::Registration kCamerasSection({
    .id = QStringLiteral("cameras"),
    .order = 10,
    .labelKey = QStringLiteral("shell.cameras"),
    .subtitleKey = QStringLiteral("shell.camerasSubtitle"),
    .icon = QStringLiteral("camera"),
    .page = ShellSections::appPage(QStringLiteral("CameraPage")),
});
} // namespace
