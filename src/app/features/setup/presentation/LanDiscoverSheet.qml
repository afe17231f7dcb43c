pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The content of the LAN discovery sheet: the scan starts when it is created and stops when it
// is destroyed; tapping a row reports that server.
ColumnLayout {
    id: root

    readonly property LanDiscoverSheetState sheetState: LanDiscoverSheetState {
        services: AppServices
    }

    signal chosen(string host, int port, bool ssl)

    spacing: Units.spacingSmall

    RowLayout {
        Layout.fillWidth: true

        Label {
            Layout.fillWidth: true
            text: qsTrId("setup.lanDiscovery")
            font.bold: true
            font.pixelSize: Units.fontTitle
        }
        BusyIndicator {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            visible: root.sheetState.loading
            running: visible
        }
        ToolButton {
            objectName: "lanRefresh"
            icon.source: "setup_refresh.svg"
            onClicked: root.sheetState.start()
        }
    }
    Label {
        Layout.fillWidth: true
        visible: root.sheetState.errorText.length > 0
        text: root.sheetState.errorText
        textFormat: Text.PlainText
        color: AppTheme.colors.error
        wrapMode: Text.Wrap
    }
    Repeater {
        model: root.sheetState.found

        delegate: ItemDelegate {
            id: row

            objectName: "foundHostRow"

            required property string host
            required property int port
            required property bool ssl
            required property bool needsLogin
            required property int index

            Layout.fillWidth: true
            onClicked: root.chosen(row.host, row.port, row.ssl)

            contentItem: RowLayout {
                spacing: Units.spacingMedium

                Rectangle {
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    radius: width / 2
                    color: AppTheme.colors.surfaceContainerHighest

                    Image {
                        anchors.centerIn: parent
                        sourceSize.width: Units.iconMedium
                        sourceSize.height: Units.iconMedium
                        source: row.ssl ? "setup_lock.svg" : "setup_globe.svg"
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    Label {
                        text: row.host
                        textFormat: Text.PlainText
                        font.bold: true
                    }
                    Label {
                        opacity: 0.7
                        font.pixelSize: Units.fontCaption
                        text: (row.ssl ? "HTTPS" : "HTTP") + " • " + qsTrId("setup.port") + " "
                              + row.port
                    }
                    Label {
                        objectName: "needsLoginLabel"
                        visible: row.needsLogin
                        text: qsTrId("setup.needsLogin")
                        color: AppTheme.colors.primary
                        font.pixelSize: Units.fontCaption
                    }
                }
                Image {
                    sourceSize.width: Units.iconMedium
                    sourceSize.height: Units.iconMedium
                    source: "setup_chevron.svg"
                }
            }

            Rectangle {
                anchors.top: parent.top
                width: row.width
                height: 1
                visible: row.index > 0
                color: AppTheme.colors.outlineVariant
            }
        }
    }
    Label {
        Layout.fillWidth: true
        Layout.topMargin: Units.spacingSmall
        visible: root.sheetState.found.count === 0 && !root.sheetState.loading
        text: qsTrId("setup.noneFound")
        horizontalAlignment: Text.AlignHCenter
        opacity: 0.7
    }
}
