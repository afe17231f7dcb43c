pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The Cameras section: every camera with a live thumbnail and its status, as a dashboard, a grid,
// a list or a list of large cards. A tap opens the player or the grid; pulling down reloads.
Page {
    id: root

    readonly property CameraPageState pageState: CameraPageState {
        services: AppServices
        windowWidth: root.Window.width
        offeredWidth: body.width
    }
    readonly property int pullDistance: Units.spacingXXLarge + Units.spacingXLarge

    component ModeChoice: ItemDelegate {
        id: choice

        required property int mode
        required property string key

        objectName: "viewMode_" + choice.key
        width: root.Window.width
        text: qsTrId(choice.key)
        icon.source: root.modeIcon(choice.mode)
        onClicked: {
            modeSheet.close();
            root.pageState.setViewMode(choice.mode);
        }

        Image {
            objectName: "currentModeCheck"
            visible: root.pageState.viewMode === choice.mode
            anchors.right: parent.right
            anchors.rightMargin: Units.spacingXLarge
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/qt/qml/App/camera_check.svg"
            sourceSize.width: Units.iconMedium
            sourceSize.height: Units.iconMedium
        }
    }

    function openCamera(camera: cameraDeviceEntity) {
        const count = root.pageState.openByLayout();
        if (count <= 1)
            AppNavigator.open("CameraPlayerPage", {
                "camera": camera
            });
        else
            AppNavigator.open("CameraGridPage", {
                "cellCount": count,
                "initialId": camera.id
            });
    }
    function openPlayback(camera: cameraDeviceEntity) {
        AppNavigator.open("CameraPlaybackPage", {
            "camera": camera
        });
    }
    function modeIcon(mode: int): string {
        switch (mode) {
        case CameraPageState.ListMode:
            return "qrc:/qt/qml/App/camera_list.svg";
        case CameraPageState.LargeListMode:
            return "qrc:/qt/qml/App/camera_agenda.svg";
        default:
            return "qrc:/qt/qml/App/camera_grid.svg";
        }
    }
    function statusLabel(status: int): string {
        return status === CameraStatus.Online ? qsTrId("camera.online") : status === CameraStatus.Offline ? qsTrId("camera.offline") : qsTrId("camera.unknown");
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: root.pageState.padding
            anchors.rightMargin: root.pageState.padding
            spacing: Units.spacingTiny

            ToolButton {
                id: bell

                objectName: "bellButton"
                icon.source: "qrc:/qt/qml/App/camera_bell.svg"
                // Hover is not updated until the pointer moves: once the inbox covers the page the tip would
                // float over its back button and take the tap.
                ToolTip.visible: bell.hovered && !root.pageState.covered
                ToolTip.text: qsTrId("camera.notifications")
                onClicked: AppNavigator.open("NotificationInboxPage", {})

                Rectangle {
                    objectName: "unreadBadge"
                    visible: root.pageState.unreadCount > 0
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: Units.spacingTiny
                    height: badgeText.implicitHeight + Units.spacingHairline
                    width: Math.max(height, badgeText.implicitWidth + Units.spacingSmall)
                    radius: height / 2
                    color: AppTheme.colors.primary

                    Label {
                        id: badgeText

                        objectName: "unreadBadgeText"
                        anchors.centerIn: parent
                        text: root.pageState.unreadBadge
                        color: AppTheme.colors.onPrimary
                        font.pixelSize: Units.fontMinimum + Units.spacingHairline
                    }
                }
            }
            Label {
                objectName: "cameraPageTitle"
                Layout.fillWidth: true
                text: qsTrId("camera.title")
                font.pixelSize: Units.fontTitle
                font.bold: true
                elide: Text.ElideRight
            }
            ToolButton {
                id: refresh

                objectName: "refreshButton"
                icon.source: "qrc:/qt/qml/App/camera_refresh.svg"
                ToolTip.visible: refresh.hovered
                ToolTip.text: qsTrId("camera.refresh")
                onClicked: root.pageState.refreshAll()
            }
            ToolButton {
                id: modeButton

                objectName: "viewModeButton"
                icon.source: root.modeIcon(root.pageState.viewMode)
                ToolTip.visible: modeButton.hovered
                ToolTip.text: qsTrId("camera.viewMode")
                onClicked: modeSheet.open()
            }
        }
    }

    Flickable {
        id: body

        // Kept for the shell's checks: the list of cameras and its size.
        readonly property int count: root.pageState.allCameras.count

        objectName: "cameraList"
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        // Every form scrolls, even a short one, so that pulling always works.
        contentHeight: Math.max(body.height + 1, content.implicitHeight + 2 * Units.spacingCompact)
        onDragEnded: {
            if (body.verticalOvershoot < -root.pullDistance)
                root.pageState.refreshAll();
        }

        BusyIndicator {
            objectName: "pullIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            y: -height
            running: root.pageState.refreshing
            visible: root.pageState.refreshing
        }

        Column {
            id: content

            x: root.pageState.padding
            y: Units.spacingCompact
            width: body.width - 2 * root.pageState.padding

            // Loading: a spinner between two empty spaces.
            Item {
                visible: root.pageState.body === CameraPageState.Loading
                width: content.width
                height: visible ? spinner.height + 2 * root.pageState.loadingSpace : 0

                BusyIndicator {
                    id: spinner

                    objectName: "loadingSpinner"
                    anchors.centerIn: parent
                    running: parent.visible
                }
            }
            ColumnLayout {
                visible: root.pageState.body === CameraPageState.Failed
                width: content.width
                spacing: Units.spacingLarge

                Label {
                    objectName: "loadFailedText"
                    Layout.fillWidth: true
                    text: root.pageState.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "retryButton"
                    highlighted: true
                    icon.source: "qrc:/qt/qml/App/camera_refresh.svg"
                    text: qsTrId("camera.retry")
                    onClicked: root.pageState.refreshAll()
                }
            }
            // A failed refresh: the cameras stay, the error and Retry beside them.
            RowLayout {
                objectName: "refreshErrorLine"
                visible: root.pageState.body === CameraPageState.Ready && root.pageState.errorText !== ""
                width: content.width

                Label {
                    objectName: "refreshErrorText"
                    Layout.fillWidth: true
                    text: "⚠ " + root.pageState.errorText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.colors.error
                }
                Button {
                    objectName: "refreshRetryButton"
                    flat: true
                    text: qsTrId("camera.retry")
                    onClicked: root.pageState.refreshAll()
                }
            }
            Label {
                objectName: "emptyText"
                visible: root.pageState.body === CameraPageState.Empty
                width: content.width
                topPadding: Units.spacingXXLarge + Units.spacingMedium
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("camera.empty")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            // Dashboard: the first Birdseye camera and the others in one grid.
            Flow {
                id: dashboard

                readonly property bool shown: root.pageState.body === CameraPageState.Ready && root.pageState.form === CameraPageState.Dashboard
                readonly property real cellWidth: (content.width - (root.pageState.dashboardColumns - 1) * root.pageState.dashboardGap) / root.pageState.dashboardColumns

                objectName: "dashboardForm"
                visible: dashboard.shown
                width: content.width
                spacing: root.pageState.dashboardGap

                Repeater {
                    model: dashboard.shown ? root.pageState.dashboardCameras : null

                    delegate: CameraVideoCard {
                        id: cell

                        objectName: cell.birdseye ? "birdseyeHero" : "cameraCard"
                        pageState: root.pageState
                        width: dashboard.cellWidth
                        height: dashboard.cellWidth / root.pageState.dashboardAspect
                        clip: true
                        onOpened: root.openCamera(cell.camera)
                        onHistoryRequested: root.openPlayback(cell.camera)
                    }
                }
            }

            // Phone grid: the first Birdseye camera on top, two columns of the others below.
            Column {
                id: phoneGrid

                readonly property bool shown: root.pageState.body === CameraPageState.Ready && root.pageState.form === CameraPageState.PhoneGrid
                readonly property real cellWidth: (content.width - Units.spacingCompact) / 2

                objectName: "phoneGridForm"
                visible: phoneGrid.shown
                width: content.width
                spacing: Units.spacingCompact

                Repeater {
                    model: phoneGrid.shown && root.pageState.hasHero ? 1 : 0

                    delegate: CameraVideoCard {
                        objectName: "birdseyeHero"
                        width: content.width
                        height: width * 9 / 16
                        pageState: root.pageState
                        camera: root.pageState.heroCamera
                        birdseye: true
                        status: CameraStatus.Other
                        onOpened: root.openCamera(root.pageState.heroCamera)
                    }
                }
                Flow {
                    width: content.width
                    spacing: Units.spacingCompact

                    Repeater {
                        model: phoneGrid.shown ? root.pageState.plainCameras : null

                        delegate: CameraVideoCard {
                            id: phoneCell

                            objectName: "cameraCard"
                            pageState: root.pageState
                            width: phoneGrid.cellWidth
                            height: phoneGrid.cellWidth * 9 / 16
                            clip: true
                            onOpened: root.openCamera(phoneCell.camera)
                            onHistoryRequested: root.openPlayback(phoneCell.camera)
                        }
                    }
                }
            }

            // List: one row per camera, a Birdseye camera as a hero card.
            Column {
                id: list

                readonly property bool shown: root.pageState.body === CameraPageState.Ready && root.pageState.form === CameraPageState.List

                objectName: "listForm"
                visible: list.shown
                width: content.width
                spacing: root.pageState.tablet ? Units.spacingMedium : Units.spacingSmall

                Repeater {
                    model: list.shown ? root.pageState.allCameras : null

                    delegate: Item {
                        id: entry

                        required property cameraDeviceEntity camera
                        required property bool birdseye
                        required property int status

                        width: content.width
                        height: entry.childrenRect.height

                        // A Birdseye camera is a hero card, any other a row.
                        Repeater {
                            model: entry.birdseye ? 1 : 0

                            delegate: CameraVideoCard {
                                objectName: "birdseyeHero"
                                width: content.width
                                height: width * 9 / 16
                                pageState: root.pageState
                                camera: entry.camera
                                birdseye: true
                                status: entry.status
                                onOpened: root.openCamera(entry.camera)
                            }
                        }
                        Repeater {
                            model: entry.birdseye ? 0 : 1

                            delegate: CameraListRow {
                                width: content.width
                                pageState: root.pageState
                                camera: entry.camera
                                status: entry.status
                                statusLabel: root.statusLabel(entry.status)
                                onOpened: root.openCamera(entry.camera)
                                onHistoryRequested: root.openPlayback(entry.camera)
                            }
                        }
                    }
                }
            }

            // Large list: one large card per camera.
            Column {
                id: largeList

                readonly property bool shown: root.pageState.body === CameraPageState.Ready && root.pageState.form === CameraPageState.LargeList

                objectName: "largeListForm"
                visible: largeList.shown
                width: content.width
                spacing: root.pageState.tablet ? Units.spacingLarge : Units.spacingMedium

                Repeater {
                    model: largeList.shown ? root.pageState.allCameras : null

                    delegate: CameraLargeCard {
                        id: large

                        width: content.width
                        pageState: root.pageState
                        onOpened: root.openCamera(large.camera)
                        onHistoryRequested: root.openPlayback(large.camera)
                    }
                }
            }
        }
    }

    Drawer {
        id: modeSheet

        objectName: "viewModeSheet"
        // The sheet rises from the window's edge, beside the sidebar too: the whole window's width.
        parent: Overlay.overlay
        edge: Qt.BottomEdge
        width: root.Window.width
        height: sheetColumn.implicitHeight + Units.spacingXLarge

        Column {
            id: sheetColumn

            width: parent.width
            topPadding: Units.spacingSmall

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Units.spacingXXLarge
                height: Units.spacingTiny
                radius: height / 2
                color: AppTheme.colors.outlineVariant
            }
            ModeChoice {
                mode: CameraPageState.GridMode
                key: "camera.modeGrid"
            }
            ModeChoice {
                mode: CameraPageState.ListMode
                key: "camera.modeList"
            }
            ModeChoice {
                mode: CameraPageState.LargeListMode
                key: "camera.modeLargeList"
            }
        }
    }
}
