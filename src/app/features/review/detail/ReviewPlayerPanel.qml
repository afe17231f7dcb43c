import QtQuick
import QtQuick.Controls
import App

// The video in a black 16:9 box of at most 320 px: a tap shows or hides the control bar, which
// fades and slides down a quarter of its height; a veil with a spinner while anything runs.
Rectangle {
    id: root

    required property ReviewDetailPageState pageState

    implicitHeight: Math.min(root.width * 9 / 16, root.pageState.panelMaxHeight)
    radius: Units.radiusLarge
    color: root.pageState.videoBackdrop
    clip: true

    MpvVideoItem {
        objectName: "reviewVideo"
        anchors.fill: parent
        controller: root.pageState.player
    }
    MouseArea {
        objectName: "panelTapArea"
        anchors.fill: parent
        onClicked: root.pageState.toggleControls()
    }
    ReviewVideoControlBar {
        id: bar

        objectName: "controlBar"
        anchors.left: parent.left
        anchors.right: parent.right
        y: root.height - bar.height + (root.pageState.controlsVisible ? 0 : bar.height / 4)
        opacity: root.pageState.controlsVisible ? 1 : 0
        visible: bar.opacity > 0
        playing: root.pageState.playing
        positionText: root.pageState.positionText
        durationText: root.pageState.durationText
        canSeek: root.pageState.canSeek
        maxMs: root.pageState.maxMs
        valueMs: root.pageState.valueMs
        fadeStart: root.pageState.barFadeStart
        fadeMiddle: root.pageState.barFadeMiddle
        fadeEnd: root.pageState.barFadeEnd
        foreground: root.pageState.overVideo
        onTogglePlay: root.pageState.togglePlay()
        onSeekStart: root.pageState.seekStarted()
        onSeekChanged: ms => root.pageState.seekMoved(ms)
        onSeekEnd: ms => root.pageState.seekReleased(ms)

        Behavior on opacity {
            NumberAnimation {
                duration: Units.shortDuration
            }
        }
        Behavior on y {
            NumberAnimation {
                duration: Units.shortDuration
            }
        }
    }
    Rectangle {
        objectName: "busyLayer"
        anchors.fill: parent
        visible: root.pageState.busy
        color: root.pageState.busyVeil

        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }
}
