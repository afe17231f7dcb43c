import QtQuick
import QtQuick.Controls
import App

// A round button over video: a dark circle with a white icon; smaller when compact.
AbstractButton {
    id: root

    property bool compact: false
    property color fill: ClipPalette.button
    readonly property int iconSize: root.compact ? Units.iconSmall : Units.iconMedium

    implicitWidth: root.iconSize + 2 * (root.compact ? Units.spacingSmall : Units.spacingMedium)
    implicitHeight: implicitWidth
    opacity: root.enabled ? 1 : 0.5

    background: Rectangle {
        radius: width / 2
        color: root.fill
    }
    contentItem: Item {
        Image {
            anchors.centerIn: parent
            width: root.iconSize
            height: root.iconSize
            source: root.icon.source
            sourceSize.width: width
            sourceSize.height: height
        }
    }
}
