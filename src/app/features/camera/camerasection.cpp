#include "shellsections.h"

// The Cameras section, the first of the home shell.
namespace
{
const ShellSections::Registration kCamerasSection({
    .id = QStringLiteral("cameras"),
    .order = 10,
    .labelKey = QStringLiteral("camera.section"),
    .subtitleKey = QStringLiteral("camera.sectionSubtitle"),
    .icon = QStringLiteral("camera"),
    .page = ShellSections::appPage(QStringLiteral("CameraPage")),
});
} // namespace
