pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import App

// The event's clip on a black page with its own player, playing at once; the window goes full
// screen while the page is on top.
Page {
    id: root

    required property string url
    property var headers: ({})

    readonly property EventClipFullscreenState pageState: EventClipFullscreenState {
        services: AppServices
        url: root.url
        headers: root.headers
    }

    objectName: "eventClipFullscreenPage"
    StackView.onActivated: root.pageState.setFullScreen(root, true)
    StackView.onDeactivating: root.pageState.setFullScreen(root, false)
    Component.onDestruction: root.pageState.setFullScreen(root, false)

    background: Rectangle {
        color: ClipPalette.video
    }

    MpvVideoItem {
        objectName: "fullscreenVideo"
        anchors.fill: parent
        controller: root.pageState.player

        TapHandler {
            onTapped: {
                if (!root.pageState.opening)
                    root.pageState.togglePlay();
            }
        }
    }
    ClipRoundButton {
        objectName: "closeButton"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Units.spacingMedium
        fill: ClipPalette.fullscreenButton
        icon.source: "qrc:/qt/qml/App/clip_close_light.svg"
        ToolTip.text: qsTrId("clip.close")
        ToolTip.visible: hovered
        background: Rectangle {
            radius: Units.radiusMedium
            color: ClipPalette.fullscreenButton
        }
        onClicked: AppNavigator.back()
    }
    ClipRoundButton {
        objectName: "fullscreenPlayButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingMedium
        fill: ClipPalette.fullscreenButton
        icon.source: root.pageState.playing ? "qrc:/qt/qml/App/clip_pause_light.svg" : "qrc:/qt/qml/App/clip_play_light.svg"
        ToolTip.text: root.pageState.playing ? qsTrId("clip.pause") : qsTrId("clip.play")
        ToolTip.visible: hovered
        onClicked: {
            if (!root.pageState.opening)
                root.pageState.togglePlay();
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: root.pageState.opening
        color: ClipPalette.dim

        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }
}
