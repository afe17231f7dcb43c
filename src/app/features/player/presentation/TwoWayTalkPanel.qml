import QtQuick
import QtQuick.Controls
import App

// Stand-in for the camera player's talk tab.
Item {
    id: root

    required property cameraDeviceEntity camera

    Label {
        anchors.centerIn: parent
        text: "…"
        opacity: 0.6
    }
}
