import QtQuick
import QtQuick.Controls
import App

// The video of the range in a 16:9 black box: the start of the range playing in a pill, the
// player's controls, and a busy layer while a range opens.
Rectangle {
    id: root

    required property CameraPlaybackPageState pageState

    implicitHeight: root.width * 9 / 16
    radius: Units.radiusLarge
    color: AppTheme.colors.shadow
    clip: true

    MpvVideoItem {
        objectName: "playbackVideo"
        anchors.fill: parent
        controller: root.pageState.player
    }
    Label {
        objectName: "rangePill"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Units.spacingMedium
        padding: Units.spacingSmall
        text: root.pageState.playingLabel
        textFormat: Text.PlainText
        color: CameraPalette.overVideo
        font.pixelSize: Units.fontCaption
        font.bold: true
        background: Rectangle {
            radius: Units.radiusMedium
            color: CameraPalette.veil
        }
    }
    PlayerControls {
        objectName: "playerControls"
        anchors.fill: parent
        player: root.pageState.player
        busy: root.pageState.opening
    }
    Rectangle {
        objectName: "busyLayer"
        anchors.fill: parent
        visible: root.pageState.opening
        color: CameraPalette.veil

        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }
}
