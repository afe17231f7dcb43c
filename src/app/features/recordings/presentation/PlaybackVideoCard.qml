import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import App

// The video of the range in a 16:9 black box: the start of the range playing in a pill, a
// play/pause button, and a busy layer while a range opens.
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
    RoundButton {
        objectName: "playPauseButton"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingMedium
        enabled: !root.pageState.opening
        text: root.pageState.playing ? "❚❚" : "▶"
        Material.background: CameraPalette.veil
        Material.foreground: CameraPalette.overVideo
        onClicked: root.pageState.togglePlayPause()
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
