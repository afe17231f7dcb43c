import QtQuick
import QtQuick.Controls
import App

// A button whose icon gives way to a small spinner while its operation runs.
Button {
    id: root

    required property bool running
    required property url iconSource

    icon.source: root.running ? "" : root.iconSource

    BusyIndicator {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Units.spacingSmall
        height: parent.height * 0.6
        width: height
        visible: root.running
        running: root.running
    }
}
