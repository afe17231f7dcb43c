import QtQuick
import QtQuick.Controls
import App

// One section of the sidebar: a 48-high rounded entry; label only while the sidebar is expanded, the
// badge over the corner of the icon.
ItemDelegate {
    id: root

    required property int index
    required property string sectionId
    required property string label
    required property url iconSource
    required property bool selected
    required property string badge
    property bool expanded

    objectName: "sectionEntry"
    height: 48
    leftPadding: root.expanded ? Units.spacingCozy : 0
    rightPadding: root.expanded ? Units.spacingCozy : 0
    text: root.expanded ? root.label : ""
    display: root.expanded ? AbstractButton.TextBesideIcon : AbstractButton.IconOnly
    icon.source: root.iconSource
    icon.width: Units.iconLarge
    icon.height: Units.iconLarge
    icon.color: root.selected ? AppTheme.materialAccent : AppTheme.materialForeground
    font.weight: root.selected ? Font.Bold : Font.Medium

    // Beside the entry rather than over the one above, and gone after a while as desktop tips go.
    ToolTip {
        objectName: "sectionTip"
        parent: root
        x: root.width + Units.spacingSmall
        y: (root.height - height) / 2
        visible: root.hovered
        delay: Units.toolTipDelay
        timeout: Units.toolTipTimeout
        text: root.label
    }

    Behavior on leftPadding {
        NumberAnimation {
            duration: Units.shortDuration
        }
    }

    ShellBadge {
        id: badge

        // The icon sits at the left padding while expanded, centred while collapsed.
        readonly property real iconX: root.expanded ? root.leftPadding : (root.width - Units.iconLarge) / 2

        x: badge.iconX + Units.iconLarge - badge.width / 2
        y: (root.height - Units.iconLarge) / 2 - Units.spacingTiny
        text: root.badge
    }

    background: Rectangle {
        radius: Units.radiusCozy
        color: root.selected ? AppTheme.selectionTint : AppTheme.transparent

        Behavior on color {
            ColorAnimation {
                duration: Units.shortDuration
            }
        }
    }
}
