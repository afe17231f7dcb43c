import QtQuick
import QtQuick.Controls
import App

// The camera player's PTZ tab: loads the camera's PTZ information, shows the panel and tells
// when a command could not be sent.
Item {
    id: root

    required property cameraDeviceEntity camera

    readonly property PtzTabState tabState: PtzTabState {
        services: AppServices
        camera: root.camera
        onSendFailed: message => snack.show(message)
    }

    PtzPanel {
        objectName: "ptzPanel"
        anchors.fill: parent
        tab: root.tabState
    }

    SnackBar {
        id: snack

        objectName: "ptzSnack"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingMedium
    }
}
