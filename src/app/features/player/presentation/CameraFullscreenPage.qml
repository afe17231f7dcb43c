pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The player's cameras over the whole window, one per page, with a stream-mode chooser and an exit
// button. Every page and mode change is reported to the player beneath.
Page {
    id: root

    // The player beneath, which the fullscreen pager starts from and reports to.
    required property CameraPlayerPageState player
    readonly property CameraFullscreenState fullscreenState: CameraFullscreenState {
        services: AppServices
        player: root.player
    }

    objectName: "cameraFullscreenPage"
    background: Rectangle {
        color: AppTheme.colors.shadow
    }

    Component.onCompleted: {
        pager.positionViewAtIndex(root.fullscreenState.index, ListView.Beginning);
        pager.currentIndex = root.fullscreenState.index;
    }

    ListView {
        id: pager

        objectName: "fullscreenPager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        highlightRangeMode: ListView.StrictlyEnforceRange
        cacheBuffer: 0
        interactive: !(pager.currentItem && (pager.currentItem as CameraViewport).zoomed)
        model: root.fullscreenState.cameraCount
        onMovementEnded: root.fullscreenState.showIndex(pager.indexAt(pager.contentX + pager.width / 2, 0))
        delegate: CameraViewport {
            required property int index

            width: pager.width
            height: pager.height
            camera: root.fullscreenState.cameraAt(index)
            // The revision is read so that a picked mode gives the camera a new viewport.
            mode: root.fullscreenState.modesRevision >= 0 ? root.fullscreenState.modeFor(camera.id) : 0
        }
    }

    Row {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Units.spacingMedium
        spacing: Units.spacingSmall

        Button {
            id: modeButton

            objectName: "fullscreenModeButton"
            text: root.modeLabel(root.fullscreenState.currentMode)
            font.bold: true
            flat: true
            // Over the video, which is dark in either theme.
            M.Material.foreground: AppTheme.darkColors.onSurface
            background: Rectangle {
                radius: height / 2
                color: AppTheme.colors.scrim
                // Enough to keep the light text readable over a white frame.
                opacity: 0.6
            }
            onClicked: modeSheet.open()
        }
        ToolButton {
            objectName: "exitFullscreenButton"
            icon.source: "qrc:/qt/qml/App/camera_fullscreen_exit.svg"
            icon.color: AppTheme.darkColors.onSurface
            ToolTip.visible: hovered
            ToolTip.text: qsTrId("cplayer.exitFullscreen")
            background: Rectangle {
                radius: height / 2
                color: AppTheme.colors.scrim
                // Enough to keep the light text readable over a white frame.
                opacity: 0.6
            }
            onClicked: AppNavigator.back()
        }
    }

    function modeLabel(mode: int): string {
        const keys = ["cplayer.modeAuto", "cplayer.modeMain", "cplayer.modeSub", "cplayer.modeHls", "cplayer.modeRtsp", "cplayer.modeMjpeg", "cplayer.modeSnap"];
        return qsTrId(keys[mode]);
    }

    BottomSheet {
        id: modeSheet

        objectName: "fullscreenModeSheet"

        Flow {
            Layout.fillWidth: true
            Layout.margins: Units.spacingLarge
            spacing: Units.spacingMedium - Units.spacingHairline

            Repeater {
                model: 7

                delegate: ChoiceChip {
                    required property int index

                    objectName: "fullscreenMode_" + index
                    text: root.modeLabel(index)
                    selected: root.fullscreenState.currentMode === index
                    onClicked: {
                        modeSheet.close();
                        root.fullscreenState.chooseMode(index);
                    }
                }
            }
        }
    }
}
