import QtQuick
import QtQuick.Controls
import App

// The video in a black 16:9 box the page sizes, with the player's controls over it and a veil with
// a spinner while anything runs.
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
    PlayerControls {
        objectName: "playerControls"
        anchors.fill: parent
        player: root.pageState.player
        busy: root.pageState.opening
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
