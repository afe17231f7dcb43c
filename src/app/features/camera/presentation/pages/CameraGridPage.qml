pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// Every camera as a live tile, page after page: Birdseye first, then the chosen camera, then the
// rest. The cell count, a tile's stream and the pin change here; fullscreen stays in the window.
Page {
    id: root

    required property int cellCount
    property string initialId

    readonly property CameraGridPageState gridState: CameraGridPageState {
        services: AppServices
        gridCount: root.cellCount
        pinnedId: root.initialId
    }
    readonly property bool fullscreen: root.gridState.fullscreen
    readonly property int gap: root.fullscreen ? Units.spacingXSmall : Units.spacingCompact
    readonly property int margin: root.fullscreen ? Units.spacingSmall : Units.spacingCompact

    objectName: "cameraGridPage"
    background: Rectangle {
        color: root.fullscreen ? CameraPalette.tile : AppTheme.colors.background
    }

    function openCamera(camera: cameraDeviceEntity) {
        root.gridState.prepareToOpen();
        AppNavigator.open("CameraPlayerPage", {
            "camera": camera
        });
    }
    function goToPage(page: int) {
        if (root.gridState.pageCount < 2)
            return;
        pager.currentIndex = Math.max(0, Math.min(root.gridState.pageCount - 1, page));
        root.gridState.showHudTemporarily();
    }

    Connections {
        target: root.gridState

        function onJumpToPage(page: int) {
            pager.positionViewAtIndex(page, ListView.Beginning);
            pager.currentIndex = page;
        }
    }

    header: ToolBar {
        visible: !root.fullscreen
        height: root.fullscreen ? 0 : implicitHeight
        M.Material.background: AppTheme.colors.surface
        M.Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Units.spacingSmall
            anchors.rightMargin: Units.spacingSmall

            ToolButton {
                objectName: "gridBackButton"
                icon.source: "qrc:/qt/qml/App/camera_back.svg"
                onClicked: AppNavigator.back()
            }
            Label {
                Layout.fillWidth: true
                text: qsTrId("camera.gridTitle")
                font.pixelSize: Units.fontTitle
                font.bold: true
            }
            ToolButton {
                id: layoutButton

                objectName: "layoutButton"
                visible: root.gridState.body === CameraGridPageState.Ready
                icon.source: "qrc:/qt/qml/App/camera_grid.svg"
                ToolTip.visible: layoutButton.hovered
                ToolTip.text: qsTrId("camera.selectLayout")
                onClicked: layoutSheet.open()
            }
            ToolButton {
                id: fullscreenButton

                objectName: "fullscreenButton"
                visible: root.gridState.body === CameraGridPageState.Ready
                icon.source: "qrc:/qt/qml/App/camera_fullscreen.svg"
                ToolTip.visible: fullscreenButton.hovered
                ToolTip.text: qsTrId("camera.fullscreen")
                onClicked: root.gridState.toggleFullscreen()
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: root.gridState.body === CameraGridPageState.Loading
        visible: running
    }
    Label {
        objectName: "gridLoadFailed"
        visible: root.gridState.body === CameraGridPageState.Failed
        anchors.centerIn: parent
        width: parent.width - 2 * Units.spacingXLarge
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: qsTrId("camera.loadFailed") + root.gridState.errorText
    }

    ListView {
        id: pager

        objectName: "gridPager"
        visible: root.gridState.body === CameraGridPageState.Ready
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        // Only the page shown plays.
        cacheBuffer: 0
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 220
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: root.gridState.body === CameraGridPageState.Ready ? root.gridState.pageCount : 0
        onCurrentIndexChanged: {
            if (pager.currentIndex >= 0 && pager.currentIndex !== root.gridState.pageIndex) {
                root.gridState.pageIndex = pager.currentIndex;
                root.gridState.showHudTemporarily();
            }
        }

        delegate: Item {
            id: page

            required property int index
            readonly property int rows: root.gridState.gridRows(root.gridState.gridCount, page.width, page.height)
            readonly property int columns: root.gridState.gridColumns(root.gridState.gridCount, page.width, page.height)

            objectName: "grid_" + page.index + "_" + root.gridState.gridCount + "_" + root.fullscreen + "_v" + root.gridState.layoutVersion
            width: pager.width
            height: pager.height

            // Under the tiles and inside the pager (which would take a tap below it): a tap that
            // no tile takes, on a gap or an empty cell, flips the fullscreen controls.
            MouseArea {
                objectName: "gridGaps"
                anchors.fill: parent
                enabled: root.fullscreen
                onClicked: root.gridState.toggleHud()
            }
            Grid {
                id: cells

                x: root.margin
                y: root.margin
                rows: page.rows
                columns: page.columns
                spacing: root.gap

                Repeater {
                    model: page.rows * page.columns

                    delegate: CameraGridTile {
                        id: tile

                        required property int index
                        readonly property int revision: root.gridState.tilesRevision + root.gridState.layoutVersion

                        width: (page.width - 2 * root.margin - (page.columns - 1) * root.gap) / page.columns
                        height: (page.height - 2 * root.margin - (page.rows - 1) * root.gap) / page.rows
                        gridState: root.gridState
                        fullscreen: root.fullscreen
                        current: page.index === root.gridState.pageIndex
                        filled: tile.revision >= 0 && root.gridState.hasTile(page.index, tile.index)
                        camera: root.gridState.tileAt(page.index, tile.index + 0 * tile.revision)
                        key: root.gridState.tileKey(tile.camera.id, page.index, tile.index) + "_" + tile.revision
                        onOpened: root.openCamera(tile.camera)
                        onMenuRequested: {
                            tileMenu.camera = tile.camera;
                            tileMenu.open();
                        }
                    }
                }
            }
        }
    }

    // The fullscreen controls: they fade, and take no touches while hidden.
    Item {
        id: hud

        objectName: "fullscreenHud"
        anchors.fill: parent
        visible: root.fullscreen && opacity > 0
        opacity: root.gridState.hudVisible ? 1 : 0
        enabled: root.gridState.hudVisible

        Behavior on opacity {
            NumberAnimation {
                duration: 180
            }
        }

        RoundButton {
            objectName: "hudBack"
            x: Units.spacingCompact
            y: Units.spacingSmall
            icon.source: "qrc:/qt/qml/App/camera_back.svg"
            icon.color: CameraPalette.overVideo
            text: qsTrId("camera.gridTitle")
            M.Material.background: CameraPalette.hud
            M.Material.foreground: CameraPalette.overVideo
            radius: height / 2
            onClicked: root.gridState.toggleFullscreen()
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: Units.spacingCompact
            y: Units.spacingSmall
            spacing: Units.spacingSmall

            HudButton {
                objectName: "hudLayout"
                iconSource: "qrc:/qt/qml/App/camera_grid.svg"
                tip: qsTrId("camera.selectLayout")
                onClicked: layoutSheet.open()
            }
            HudButton {
                objectName: "hudExit"
                iconSource: "qrc:/qt/qml/App/camera_fullscreen_exit.svg"
                tip: qsTrId("camera.exitFullscreen")
                onClicked: root.gridState.toggleFullscreen()
            }
        }
        Label {
            objectName: "hudPageText"
            visible: root.gridState.pageCount >= 2
            anchors.horizontalCenter: parent.horizontalCenter
            y: Units.spacingMedium
            leftPadding: Units.spacingMedium
            rightPadding: Units.spacingMedium
            topPadding: Units.spacingTiny
            bottomPadding: Units.spacingTiny
            text: (root.gridState.pageIndex + 1) + " / " + root.gridState.pageCount
            color: CameraPalette.overVideo
            background: Rectangle {
                radius: height / 2
                color: CameraPalette.hud
            }
        }
        HudButton {
            objectName: "hudPrevious"
            visible: root.gridState.pageCount >= 2
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "qrc:/qt/qml/App/camera_chevron_left.svg"
            tip: qsTrId("camera.previous")
            onClicked: root.goToPage(root.gridState.pageIndex - 1)
        }
        HudButton {
            objectName: "hudNext"
            visible: root.gridState.pageCount >= 2
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "qrc:/qt/qml/App/camera_chevron_right.svg"
            tip: qsTrId("camera.next")
            onClicked: root.goToPage(root.gridState.pageIndex + 1)
        }
    }

    component HudButton: RoundButton {
        id: hudButton

        required property string iconSource
        required property string tip

        icon.source: hudButton.iconSource
        icon.color: CameraPalette.overVideo
        M.Material.background: CameraPalette.hud
        ToolTip.visible: hudButton.hovered
        ToolTip.text: hudButton.tip
    }

    Drawer {
        id: layoutSheet

        objectName: "layoutSheet"
        edge: Qt.BottomEdge
        width: root.width
        height: layoutColumn.implicitHeight + Units.spacingXLarge

        Column {
            id: layoutColumn

            width: parent.width
            padding: Units.spacingLarge
            spacing: Units.spacingMedium

            Label {
                text: qsTrId("camera.selectLayout")
                font.pixelSize: Units.fontTitle
            }
            Flow {
                width: layoutColumn.width - 2 * layoutColumn.padding
                spacing: Units.spacingSmall

                Repeater {
                    model: [1, 2, 4, 8, 9, 12, 14]

                    delegate: ChoiceChip {
                        id: chip

                        required property int modelData

                        objectName: "layoutChip_" + chip.modelData
                        selected: chip.modelData === root.gridState.gridCount
                        text: qsTrId("camera.cells").arg(chip.modelData)
                        onClicked: {
                            layoutSheet.close();
                            root.gridState.pickLayout(chip.modelData);
                        }
                    }
                }
            }
        }
    }

    Drawer {
        id: tileMenu

        property cameraDeviceEntity camera

        objectName: "tileMenu"
        edge: Qt.BottomEdge
        width: root.width
        height: menuColumn.implicitHeight + Units.spacingLarge

        Column {
            id: menuColumn

            width: parent.width
            topPadding: Units.spacingSmall

            ItemDelegate {
                objectName: "menuOpen"
                width: menuColumn.width
                text: qsTrId("camera.open")
                onClicked: {
                    tileMenu.close();
                    root.openCamera(tileMenu.camera);
                }
            }
            ItemDelegate {
                readonly property bool sub: root.gridState.layoutVersion >= 0 && root.gridState.usesSubStream(tileMenu.camera.id)

                objectName: "menuStream"
                width: menuColumn.width
                text: (sub ? qsTrId("camera.toMjpeg") : qsTrId("camera.toSubStream")) + "\n" + (sub ? qsTrId("camera.streamSub") : qsTrId("camera.streamMain"))
                onClicked: {
                    tileMenu.close();
                    root.gridState.toggleStreamKind(tileMenu.camera.id);
                }
            }
            ItemDelegate {
                objectName: "menuPin"
                width: menuColumn.width
                text: qsTrId("camera.pin")
                onClicked: {
                    tileMenu.close();
                    root.gridState.pinToFront(tileMenu.camera.id);
                }
            }
            ItemDelegate {
                objectName: "menuCancel"
                width: menuColumn.width
                text: qsTrId("camera.cancel")
                onClicked: tileMenu.close()
            }
        }
    }
}
