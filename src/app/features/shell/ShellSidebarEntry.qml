import QtQuick
import QtQuick.Controls
import App

// One section of the sidebar: a 48-high rounded entry; label only while the sidebar is expanded.
ItemDelegate {
    id: root

    required property int index
    required property string label
    required property string iconName
    required property bool selected
    property bool expanded

    height: 48
    leftPadding: root.expanded ? Units.spacingCozy : 0
    rightPadding: root.expanded ? Units.spacingCozy : 0
    text: root.expanded ? root.label : ""
    display: root.expanded ? AbstractButton.TextBesideIcon : AbstractButton.IconOnly
    icon.source: "qrc:/qt/qml/App/shell_" + root.iconName + (root.selected ? "_filled" : "_outlined") + ".svg"
    icon.width: Units.iconLarge
    icon.height: Units.iconLarge
    icon.color: root.selected ? AppTheme.materialAccent : AppTheme.materialForeground
    font.weight: root.selected ? Font.Bold : Font.Medium
    ToolTip.visible: root.hovered
    ToolTip.text: root.label

    Behavior on leftPadding {
        NumberAnimation {
            duration: Units.shortDuration
        }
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
