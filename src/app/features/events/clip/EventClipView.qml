pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The Video tab: the event's clip in a 16:9 player (opened paused) with the controls of every
// player of a file, Download and Fullscreen.
// A clip that fails shows its error here; the rest of the screen is unaffected.
Item {
    id: root

    required property string eventId
    property bool clipAvailable: false

    readonly property EventClipState clipState: EventClipState {
        services: AppServices
        eventId: root.eventId
        clipAvailable: root.clipAvailable
    }
    readonly property bool tablet: root.clipState.tabletLayout(root.Window.width, root.Window.height)
    readonly property bool hasUrl: root.clipState.url !== ""

    Connections {
        target: root.clipState

        function onMessage(text: string) {
            snackLoader.active = true;
            (snackLoader.item as SnackBar).show(text);
        }
    }

    EventTabColumns {
        anchors.fill: parent
        tablet: root.tablet

        Rectangle {
            objectName: "clipBox"
            Layout.fillWidth: true
            Layout.preferredHeight: width * 9 / 16
            radius: Units.radiusCozy
            color: ClipPalette.video
            clip: true

            MpvVideoItem {
                objectName: "clipVideo"
                anchors.fill: parent
                controller: root.clipState.player
            }
            PlayerControls {
                objectName: "playerControls"
                anchors.fill: parent
                visible: root.hasUrl && root.clipState.errorText === ""
                player: root.clipState.player
                busy: root.clipState.opening
            }
            Label {
                objectName: "noClipText"
                anchors.centerIn: parent
                visible: !root.hasUrl
                text: qsTrId("clip.noVideo")
                color: ClipPalette.overVideo
            }
            Label {
                objectName: "clipError"
                anchors.centerIn: parent
                width: parent.width - 2 * Units.spacingXLarge
                visible: root.clipState.errorText !== ""
                text: root.clipState.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: ClipPalette.overVideo
            }
            ClipRoundButton {
                objectName: "reopenButton"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Units.spacingSmall
                compact: true
                visible: root.hasUrl
                enabled: !root.clipState.opening
                icon.source: "qrc:/qt/qml/App/clip_replay_light.svg"
                ToolTip.text: qsTrId("clip.reopen")
                ToolTip.visible: hovered
                onClicked: root.clipState.reopen()
            }
            Rectangle {
                objectName: "clipBusy"
                anchors.fill: parent
                visible: root.clipState.opening || root.clipState.saving
                color: ClipPalette.dim

                BusyIndicator {
                    anchors.centerIn: parent
                    running: parent.visible
                }
            }
        }

        rightItems: RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingCompact

            Button {
                objectName: "downloadButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                highlighted: true
                enabled: root.hasUrl && !root.clipState.saving
                text: qsTrId("clip.download")
                icon.source: root.clipState.saving ? "" : "qrc:/qt/qml/App/clip_download.svg"
                onClicked: root.clipState.save()

                BusyIndicator {
                    anchors.left: parent.left
                    anchors.leftMargin: Units.spacingMedium
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.spacingLarge
                    height: Units.spacingLarge
                    visible: root.clipState.saving
                    running: visible
                }
            }
            Button {
                objectName: "fullscreenButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                M.Material.background: AppTheme.colors.secondaryContainer
                M.Material.foreground: AppTheme.colors.onSecondaryContainer
                enabled: root.hasUrl && !root.clipState.opening
                text: qsTrId("clip.fullscreen")
                icon.source: "qrc:/qt/qml/App/clip_fullscreen.svg"
                onClicked: AppNavigator.open("EventClipFullscreenPage", root.clipState.fullscreenProperties())
            }
        }
    }

    // Made with the first message, so the screen's own snack bar is the only one until then.
    Loader {
        id: snackLoader

        objectName: "clipSnack"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingLarge
        z: 10
        active: false
        source: "qrc:/qt/qml/App/SnackBar.qml"
    }
}
