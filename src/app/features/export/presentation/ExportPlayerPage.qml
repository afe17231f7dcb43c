pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// Plays one server export: the cached copy, or the cache filled now, or the first remote address
// that plays; shows where it plays from and saves that source to a file.
Page {
    id: root

    required property string exportId

    objectName: "exportPlayerPage"

    readonly property ExportPlayerPageState pageState: ExportPlayerPageState {
        services: AppServices
        exportId: root.exportId
    }

    function percent(value: real): string {
        return Math.round(value * 100) + "";
    }

    Timer {
        running: true
        interval: 0
        onTriggered: root.pageState.loadAndPlay()
    }
    Connections {
        target: root.pageState
        function onMessage(text: string) {
            snack.show(text);
        }
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                icon.source: "qrc:/qt/qml/App/export_back.svg"
                onClicked: AppNavigator.back()
            }
            Label {
                objectName: "exportPlayerTitle"
                Layout.fillWidth: true
                text: root.pageState.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Units.fontTitle
            }
            ToolButton {
                objectName: "exportPlayerRefresh"
                icon.source: "qrc:/qt/qml/App/export_refresh.svg"
                enabled: !root.pageState.loading && !root.pageState.caching
                ToolTip.visible: hovered
                ToolTip.text: qsTrId("exportplayer.refresh")
                onClicked: root.pageState.loadAndPlay()
            }
            ToolButton {
                objectName: "exportPlayerSave"
                icon.source: "qrc:/qt/qml/App/export_download.svg"
                enabled: !root.pageState.loading && !root.pageState.caching && !root.pageState.saving
                         && root.pageState.source !== ""
                ToolTip.visible: hovered
                ToolTip.text: qsTrId("exportplayer.download")
                onClicked: root.pageState.saveToLocal()
            }
        }
    }

    AdaptivePageContainer {
        id: container

        anchors.fill: parent
        fill: true
        compactMaxWidth: 760
        mediumMaxWidth: 1180
        wideMaxWidth: 1360
        customPadding: true
        leftPadding: Units.spacingMedium
        rightPadding: Units.spacingMedium
        topPadding: Units.spacingMedium
        bottomPadding: Units.spacingMedium

        ColumnLayout {
            objectName: "exportPlayerError"
            visible: root.pageState.errorText !== ""
            anchors.centerIn: parent
            width: Math.min(parent.width, 720)
            spacing: Units.spacingMedium
            Image {
                Layout.alignment: Qt.AlignHCenter
                source: "qrc:/qt/qml/App/export_error.svg"
                Layout.preferredWidth: Units.iconLarge
                Layout.preferredHeight: Units.iconLarge
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: qsTrId("exportplayer.unable")
                font.bold: true
            }
            Label {
                objectName: "exportPlayerErrorText"
                Layout.fillWidth: true
                text: root.pageState.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Units.fontSmall
                padding: Units.spacingMedium
                background: Rectangle {
                    radius: Units.radiusMedium
                    color: AppTheme.colors.surfaceContainerHigh
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Button {
                    objectName: "exportPlayerRetry"
                    text: qsTrId("exportplayer.retry")
                    icon.source: "qrc:/qt/qml/App/export_refresh.svg"
                    onClicked: root.pageState.loadAndPlay()
                }
                Button {
                    text: qsTrId("exportplayer.back")
                    icon.source: "qrc:/qt/qml/App/export_back.svg"
                    onClicked: AppNavigator.back()
                }
            }
        }

        GridLayout {
            id: layout

            readonly property bool wide: layout.width >= 900
            visible: root.pageState.errorText === ""
            // Rows pack at the top: on one column the card follows the video, not the page's foot.
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            columns: layout.wide ? 2 : 1
            columnSpacing: Units.spacingGutter
            rowSpacing: Units.spacingMedium

            ColumnLayout {
                id: videoColumn

                Layout.fillWidth: true
                Layout.preferredWidth: layout.wide ? (layout.width >= 1320 ? 7 : 6) : 1
                Layout.alignment: Qt.AlignTop
                spacing: Units.spacingSmall

                RowLayout {
                    visible: root.pageState.saving
                    Image {
                        source: "qrc:/qt/qml/App/export_download.svg"
                        Layout.preferredWidth: Units.iconSmall
                        Layout.preferredHeight: Units.iconSmall
                    }
                    Label {
                        objectName: "exportPlayerSavingText"
                        text: root.pageState.savingProgress < 0 ? qsTrId("exportplayer.saving")
                              : qsTrId("exportplayer.savingPercent").arg(root.percent(root.pageState.savingProgress))
                    }
                }
                ProgressBar {
                    objectName: "exportPlayerSavingBar"
                    visible: root.pageState.saving
                    Layout.fillWidth: true
                    indeterminate: root.pageState.savingProgress < 0
                    value: Math.max(0, root.pageState.savingProgress)
                }
                RowLayout {
                    visible: root.pageState.caching
                    Image {
                        source: "qrc:/qt/qml/App/export_cloud.svg"
                        Layout.preferredWidth: Units.iconSmall
                        Layout.preferredHeight: Units.iconSmall
                    }
                    Label {
                        objectName: "exportPlayerCachingText"
                        text: root.pageState.cachingProgress < 0 ? qsTrId("exportplayer.caching")
                              : qsTrId("exportplayer.cachingPercent").arg(root.percent(root.pageState.cachingProgress))
                    }
                }
                ProgressBar {
                    visible: root.pageState.caching
                    Layout.fillWidth: true
                    indeterminate: root.pageState.cachingProgress < 0
                    value: Math.max(0, root.pageState.cachingProgress)
                }
                Rectangle {
                    id: videoBox

                    readonly property real maxHeight: layout.width >= 1320 ? 560 : layout.width >= 900 ? 420 : 260
                    Layout.fillWidth: true
                    Layout.maximumWidth: videoBox.maxHeight * 16 / 9
                    // From the column's width: the box's own width follows its height in a column
                    // layout, and both stayed 0 on one column.
                    Layout.preferredHeight: Math.min(Math.min(videoColumn.width, Layout.maximumWidth) * 9 / 16,
                                                     videoBox.maxHeight)
                    radius: Units.radiusLarge
                    color: AppTheme.colors.shadow
                    clip: true
                    MpvVideoItem {
                        objectName: "exportVideo"
                        anchors.fill: parent
                        controller: root.pageState.controller
                    }
                    PlayerControls {
                        objectName: "playerControls"
                        anchors.fill: parent
                        player: root.pageState.controller
                        busy: root.pageState.loading
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: root.pageState.loading
                        color: AppTheme.colors.shadow
                        opacity: 0.4
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: root.pageState.loading
                        running: root.pageState.loading
                    }
                }
            }

            Frame {
                objectName: "exportPlayerDetails"
                Layout.fillWidth: true
                Layout.preferredWidth: layout.wide ? (layout.width >= 1320 ? 4 : 3) : 1
                Layout.alignment: Qt.AlignTop
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    Label {
                        text: qsTrId("exportplayer.details")
                        font.bold: true
                        font.pixelSize: Units.fontTitle
                    }
                    ExportDetailRow {
                        label: qsTrId("exportplayer.camera")
                        value: root.pageState.camera
                    }
                    ExportDetailRow {
                        label: qsTrId("exportplayer.name")
                        value: root.pageState.name
                    }
                    ExportDetailRow {
                        label: qsTrId("exportplayer.time")
                        value: root.pageState.timeText
                    }
                    // Where it plays from in words: the cached copy's path or the server's address
                    // is no business of the screen.
                    ExportDetailRow {
                        label: qsTrId("exportplayer.source")
                        value: root.pageState.sourceLabel
                    }
                }
            }
        }
    }

    SnackBar {
        id: snack

        objectName: "exportPlayerSnack"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.margins: Units.spacingLarge
        width: Math.min(parent.width - 2 * Units.spacingLarge, Units.dialogWidth)
    }
}
