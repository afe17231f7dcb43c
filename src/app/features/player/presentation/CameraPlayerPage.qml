pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// One camera at a time, live, with every camera a swipe away: the title picks a camera, the pill
// picks its stream, the bar under the video acts on it, and the tabs show its day, PTZ and talk.
Page {
    id: root

    required property cameraDeviceEntity camera
    // Passed by some callers; nothing reads it.
    property bool flag: false

    readonly property CameraPlayerPageState pageState: CameraPlayerPageState {
        services: AppServices
        camera: root.camera
    }
    // Another screen on top (fullscreen, recordings): the players here stop.
    readonly property bool covered: root.pageState.covered
    readonly property bool wide: root.pageState.isWide(root.Window.width, root.Window.height)
    readonly property real videoHeight: root.pageState.calcVideoHeight(root.Window.width, root.Window.height, root.wide)
    readonly property bool tablet: root.Window.width >= 700

    objectName: "cameraPlayerPage"

    function modeLabel(mode: int): string {
        const keys = ["cplayer.modeAuto", "cplayer.modeMain", "cplayer.modeSub", "cplayer.modeHls", "cplayer.modeRtsp", "cplayer.modeMjpeg", "cplayer.modeSnap"];
        return mode >= 0 && mode < keys.length ? qsTrId(keys[mode]) : "";
    }
    function openFullscreen() {
        if (root.pageState.body === CameraPlayerPageState.Ready)
            AppNavigator.open("CameraFullscreenPage", {
                "player": root.pageState
            });
    }
    function openPlayback() {
        if (!root.pageState.birdseye)
            AppNavigator.open("CameraPlaybackPage", {
                "camera": root.pageState.currentCamera
            });
    }
    function pickLayout(count: int) {
        layoutSheet.close();
        if (root.pageState.pickLayout(count) && !root.covered)
            AppNavigator.replace("CameraGridPage", {
                "cellCount": root.pageState.layoutCount,
                "initialId": root.pageState.currentCamera.id
            });
    }

    Connections {
        target: root.pageState

        function onMessage(text: string) {
            snack.show(text);
        }
        function onConfirmRequested(which: int, title: string, message: string) {
            confirm.which = which;
            confirm.title = title;
            confirm.text = message;
            confirm.open();
        }
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            spacing: Units.spacingTiny

            ToolButton {
                objectName: "playerBackButton"
                icon.source: "qrc:/qt/qml/App/camera_back.svg"
                onClicked: AppNavigator.back()
            }
            ItemDelegate {
                id: titleButton

                objectName: "cameraTitle"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                enabled: root.pageState.body === CameraPlayerPageState.Ready
                contentItem: RowLayout {
                    spacing: Units.spacingTiny

                    Label {
                        objectName: "playerCameraName"
                        Layout.fillWidth: true
                        text: root.pageState.currentCamera.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Units.fontTitle
                        color: AppTheme.colors.onSurface
                    }
                    Image {
                        source: "qrc:/qt/qml/App/cplayer_arrow_down.svg"
                        sourceSize.width: Units.iconMedium
                        sourceSize.height: Units.iconMedium
                    }
                }
                background: Rectangle {
                    radius: Units.radiusMedium
                    color: titleButton.hovered ? AppTheme.colors.surfaceContainerHigh : AppTheme.colors.surface
                }
                onClicked: cameraSheet.open()
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                id: modeButton

                objectName: "streamModeButton"
                visible: root.pageState.body === CameraPlayerPageState.Ready
                Layout.maximumWidth: root.pageState.modeButtonMaxWidth(root.tablet)
                Layout.rightMargin: Units.spacingSmall
                text: root.modeLabel(root.pageState.currentMode)
                font.bold: true
                flat: true
                contentItem: Label {
                    text: modeButton.text
                    font: modeButton.font
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    color: AppTheme.colors.onSecondaryContainer
                }
                background: Rectangle {
                    radius: height / 2
                    color: AppTheme.colors.secondaryContainer
                }
                onClicked: modeSheet.open()
            }
        }
    }

    Label {
        objectName: "playerStatus"
        visible: root.pageState.body !== CameraPlayerPageState.Ready
        anchors.centerIn: parent
        width: parent.width - 2 * Units.spacingLarge
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: root.pageState.body === CameraPlayerPageState.Failed ? qsTrId("cplayer.loadFailed") + root.pageState.errorText : root.pageState.body === CameraPlayerPageState.Empty ? qsTrId("cplayer.noCameras") : ""
    }
    BusyIndicator {
        visible: root.pageState.body === CameraPlayerPageState.Loading
        anchors.centerIn: parent
    }

    Item {
        id: body

        readonly property real leftWidth: root.wide ? (body.width - Units.spacingLarge) * 5 / 9 : body.width

        anchors.fill: parent
        visible: root.pageState.body === CameraPlayerPageState.Ready

        Rectangle {
            id: videoPane

            objectName: "videoPane"
            width: body.leftWidth
            height: root.videoHeight
            color: AppTheme.colors.shadow
            radius: root.wide ? Units.radiusXLarge : 0
            border.width: root.wide ? 1 : 0
            border.color: Qt.alpha(AppTheme.colors.outline, 0.28)
            clip: true

            ListView {
                id: pager

                objectName: "cameraPager"
                anchors.fill: parent
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                boundsBehavior: Flickable.StopAtBounds
                highlightRangeMode: ListView.StrictlyEnforceRange
                highlightMoveDuration: 260
                cacheBuffer: 0
                clip: true
                interactive: !(pager.currentItem && (pager.currentItem as CameraViewport).zoomed)
                model: root.pageState.cameraCount
                onMovementEnded: root.pageState.showIndex(pager.indexAt(pager.contentX + pager.width / 2, 0))
                // A new list starts the view over: back to the page's camera, without animation.
                onCountChanged: {
                    pager.positionViewAtIndex(root.pageState.currentIndex, ListView.Beginning);
                    pager.currentIndex = root.pageState.currentIndex;
                }
                delegate: CameraViewport {
                    required property int index

                    width: pager.width
                    height: pager.height
                    camera: root.pageState.cameraAt(index)
                    // The revision is read so that a picked mode reaches the viewport.
                    mode: root.pageState.modesRevision >= 0 ? root.pageState.modeOf(camera.id) : 0
                    active: !root.covered
                }

                Connections {
                    target: root.pageState

                    function onScrollToIndex(index: int, animated: bool) {
                        if (!animated)
                            pager.positionViewAtIndex(index, ListView.Beginning);
                        pager.currentIndex = index;
                    }
                }
            }
        }

        CameraActionBar {
            id: actionBar

            objectName: "actionBar"
            y: videoPane.height + (root.wide ? Units.spacingXSmall : Units.spacingTiny)
            width: body.leftWidth
            pageState: root.pageState
            tablet: root.tablet
            compact: root.pageState.isCompactBar(root.Window.width)
            onPlaybackRequested: root.openPlayback()
            onLayoutRequested: layoutSheet.open()
            onFullscreenRequested: root.openFullscreen()
        }

        CameraPlayerTabs {
            objectName: "playerTabsPanel"
            x: root.wide ? body.leftWidth + Units.spacingLarge : 0
            y: root.wide ? Units.spacingMedium - Units.spacingHairline : actionBar.y + actionBar.height
            width: body.width - x
            height: body.height - y
            camera: root.pageState.currentCamera
            birdseye: root.pageState.birdseye
        }
    }

    BottomSheet {
        id: cameraSheet

        objectName: "cameraSheet"
        title: qsTrId("cplayer.selectCamera")

        Repeater {
            model: root.pageState.cameraCount

            delegate: ItemDelegate {
                id: row

                required property int index

                objectName: "cameraChoice_" + row.index
                Layout.fillWidth: true
                text: root.pageState.cameraAt(row.index).name
                icon.source: row.index === root.pageState.currentIndex ? "qrc:/qt/qml/App/camera_check.svg" : ""
                onClicked: {
                    cameraSheet.close();
                    root.pageState.pickCamera(row.index);
                }
            }
        }
    }

    BottomSheet {
        id: modeSheet

        objectName: "modeSheet"
        title: qsTrId("cplayer.selectStreamMode")

        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            Layout.rightMargin: Units.spacingLarge
            spacing: Units.spacingMedium - Units.spacingHairline

            Repeater {
                model: 7

                delegate: ChoiceChip {
                    required property int index

                    objectName: "mode_" + index
                    text: root.modeLabel(index)
                    selected: root.pageState.currentMode === index
                    onClicked: {
                        modeSheet.close();
                        root.pageState.chooseMode(root.pageState.currentCamera.id, index);
                    }
                }
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            Layout.rightMargin: Units.spacingLarge
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontSmall
            text: qsTrId("cplayer.autoHint")
        }
    }

    BottomSheet {
        id: layoutSheet

        objectName: "layoutSheet"
        title: qsTrId("cplayer.selectLayout")

        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            Layout.rightMargin: Units.spacingLarge
            spacing: Units.spacingMedium - Units.spacingHairline

            Repeater {
                model: root.pageState.layoutCounts()

                delegate: ChoiceChip {
                    required property int modelData

                    objectName: "layout_" + modelData
                    text: root.pageState.layoutLabel(modelData)
                    selected: root.pageState.layoutCount === modelData
                    onClicked: root.pickLayout(modelData)
                }
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            Layout.rightMargin: Units.spacingLarge
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontSmall
            text: qsTrId("cplayer.layoutTip")
        }
    }

    ConfirmDialog {
        id: confirm

        property int which: 0

        objectName: "switchConfirm"
        parent: Overlay.overlay
        confirmText: qsTrId("cplayer.confirm")
        cancelText: qsTrId("cplayer.cancel")
        onConfirmed: root.pageState.confirmSwitch(confirm.which)
    }

    SnackBar {
        id: snack

        objectName: "playerSnack"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingLarge
    }
}
