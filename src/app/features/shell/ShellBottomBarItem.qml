import QtQuick
import QtQuick.Controls
import App

// One section of the bottom bar: icon over label, the filled icon while selected, the badge over
// the corner of the icon.
ToolButton {
    id: root

    required property int index
    required property string sectionId
    required property string label
    required property url iconSource
    required property bool selected
    required property string badge

    objectName: "sectionEntry"

    text: root.label
    display: AbstractButton.TextUnderIcon
    icon.source: root.iconSource
    icon.width: Units.iconXLarge
    icon.height: Units.iconXLarge
    icon.color: root.selected ? AppTheme.materialAccent : AppTheme.materialForeground
    font.pixelSize: Units.fontCaption
    font.bold: root.selected

    ShellBadge {
        id: badge

        // The icon heads the block of icon and label, centred in the button.
        readonly property real blockHeight: Units.iconXLarge + root.spacing + labelMetrics.height

        x: (root.width + Units.iconXLarge) / 2 - badge.width / 2
        y: root.topPadding + (root.availableHeight - badge.blockHeight) / 2 - Units.spacingTiny
        text: root.badge
    }
    FontMetrics {
        id: labelMetrics

        font: root.font
    }
}
