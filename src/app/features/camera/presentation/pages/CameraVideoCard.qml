import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import App

// A camera on a card: the thumbnail filling it, a dark gradient at the bottom with the name, and
// for a camera that is not Birdseye the status dot and a history button.
Item {
    id: root

    required property CameraPageState pageState
    required property cameraDeviceEntity camera
    required property bool birdseye
    required property int status

    signal opened
    signal historyRequested

    CameraThumb {
        id: thumb

        anchors.fill: parent
        pageState: root.pageState
        camera: root.camera
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height / 2
        gradient: Gradient {
            GradientStop {
                position: 0
                color: CameraPalette.clearVeil
            }
            GradientStop {
                position: 1
                color: CameraPalette.veil
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.opened()
    }
    Label {
        objectName: "cameraName"
        anchors.left: parent.left
        anchors.right: history.left
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingMedium
        text: root.camera.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: CameraPalette.overVideo
        font.pixelSize: Units.fontBody
        font.bold: true
    }
    CameraStatusDot {
        visible: !root.birdseye
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Units.spacingMedium
        width: Units.spacingSmall + Units.spacingHairline
        // Frames that stopped are not online, whatever the server last said.
        status: thumb.playerState.offline ? CameraStatus.Offline
                                          : thumb.stalled && root.status === CameraStatus.Online ? CameraStatus.Other
                                                                                                 : root.status
        rim: true
    }
    RoundButton {
        id: history

        objectName: "historyButton"
        visible: !root.birdseye
        width: root.birdseye ? 0 : implicitWidth
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        icon.source: "qrc:/qt/qml/App/camera_history.svg"
        icon.color: CameraPalette.overVideo
        M.Material.background: CameraPalette.veil
        ToolTip.visible: history.hovered
        ToolTip.text: qsTrId("camera.playback")
        onClicked: root.historyRequested()
    }
}
