pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// One camera's recordings: the video card, the day timeline and the Activity card with the
// range's events and hourly recordings. Opens on the last ten minutes.
Page {
    id: root

    required property cameraDeviceEntity camera

    readonly property CameraPlaybackPageState pageState: CameraPlaybackPageState {
        services: AppServices
        camera: root.camera
        onMessage: text => snack.show(text)
    }
    readonly property real bodyWidth: container.width - container.leftInset - container.rightInset
    readonly property bool wide: root.pageState.isWide(root.bodyWidth)

    // While the export request runs the export action is busy and disabled.
    readonly property bool exporting: exportDialog.exporting

    function openExportDialog() {
        if (root.exporting)
            return;
        exportDialog.startTime = root.pageState.rangeStartEpoch;
        exportDialog.endTime = root.pageState.rangeEndEpoch;
        exportDialog.open();
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface
        // As on every other page: the bar's drop shadow is a blur drawn again in every window frame,
        // which a paused seek waits for on a software renderer.
        M.Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            spacing: Units.spacingSmall

            ToolButton {
                objectName: "backButton"
                icon.source: "qrc:/qt/qml/App/camera_back.svg"
                onClicked: AppNavigator.back()
            }
            Label {
                objectName: "playbackTitle"
                Layout.fillWidth: true
                text: qsTrId("recordings.title") + root.camera.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Units.fontTitle
                font.bold: true
            }
            ToolButton {
                objectName: "exportButton"
                text: root.exporting ? "" : qsTrId("recordings.export")
                enabled: !root.exporting
                onClicked: root.openExportDialog()
                ToolTip.visible: hovered
                ToolTip.text: root.exporting ? qsTrId("recordings.exporting") : qsTrId("recordings.export")
                BusyIndicator {
                    objectName: "exportBusy"
                    anchors.centerIn: parent
                    width: Units.iconSmall
                    height: Units.iconSmall
                    visible: root.exporting
                    running: root.exporting
                }
            }
            ToolButton {
                objectName: "toolsButton"
                text: qsTrId("recordings.tools")
                onClicked: toolsSheet.open()
            }
        }
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: container.height + Units.spacingMedium + (root.wide ? Units.spacingXLarge : Units.spacingLarge)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        AdaptivePageContainer {
            id: container

            y: Units.spacingMedium
            width: scroller.width
            compactMaxWidth: 720
            mediumMaxWidth: 1320
            wideMaxWidth: 1460

            GridLayout {
                width: root.bodyWidth
                columns: root.wide ? 2 : 1
                columnSpacing: Units.spacingLarge
                rowSpacing: Units.spacingMedium

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: Units.spacingSmall

                    PlaybackVideoCard {
                        Layout.fillWidth: true
                        Layout.maximumHeight: root.pageState.videoMaxHeight(root.bodyWidth)
                        pageState: root.pageState
                    }
                    PlaybackTimelineCard {
                        Layout.fillWidth: true
                        pageState: root.pageState
                    }
                }
                PlaybackActivityCard {
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: !root.wide
                    Layout.preferredWidth: root.pageState.activityWidth(root.bodyWidth)
                    pageState: root.pageState
                    panelHeight: root.pageState.panelHeight(root.Window.height)
                }
            }
        }
    }

    PlaybackToolsSheet {
        id: toolsSheet

        pageState: root.pageState
    }

    SnackBar {
        id: snack

        objectName: "snackBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingLarge
        z: 10
    }

    ExportCreateDialog {
        id: exportDialog

        camera: root.camera
    }
}
