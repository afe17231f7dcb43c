pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The Activity card: the range's events and its hourly recordings, two tabs of rows, each with a
// spinner while it loads, its error with a retry, or its empty state.
Rectangle {
    id: root

    required property CameraPlaybackPageState pageState
    required property real panelHeight

    implicitHeight: column.implicitHeight + 2 * Units.spacingLarge
    radius: Units.radiusLarge
    color: AppTheme.colors.surfaceContainerLow

    component Panel: Item {
        id: panel

        required property int state_
        required property string errorText
        required property string emptyTitle
        required property string emptyHint
        required property PlaybackRowsModel rows
        required property color accent
        required property string prefix

        signal picked(int row)

        implicitHeight: panel.state_ === CameraPlaybackPageState.Rows ? root.panelHeight : emptyColumn.implicitHeight + 2 * Units.spacingLarge

        BusyIndicator {
            anchors.centerIn: parent
            visible: panel.state_ === CameraPlaybackPageState.Loading
            running: visible
        }
        ColumnLayout {
            objectName: panel.prefix + "Error"
            anchors.centerIn: parent
            width: parent.width
            visible: panel.state_ === CameraPlaybackPageState.Error
            Label {
                objectName: panel.prefix + "ErrorText"
                Layout.fillWidth: true
                text: panel.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.colors.error
            }
            Button {
                objectName: panel.prefix + "Retry"
                Layout.alignment: Qt.AlignHCenter
                text: qsTrId("recordings.retry")
                onClicked: root.pageState.retry()
            }
        }
        ColumnLayout {
            id: emptyColumn

            objectName: panel.prefix + "Empty"
            anchors.centerIn: parent
            width: parent.width
            visible: panel.state_ === CameraPlaybackPageState.Empty
            Label {
                Layout.fillWidth: true
                text: panel.emptyTitle
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: panel.emptyHint
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: Units.fontSmall
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        ListView {
            objectName: panel.prefix + "List"
            anchors.fill: parent
            visible: panel.state_ === CameraPlaybackPageState.Rows
            clip: true
            spacing: Units.spacingSmall
            // No current row: one would have an unseen highlight chase it across the list,
            // redrawing the window while the rows move.
            currentIndex: -1
            model: panel.rows
            delegate: ItemDelegate {
                id: row

                required property int index
                required property string title
                required property string subtitle
                required property string badge

                width: ListView.view.width
                onClicked: panel.picked(row.index)
                contentItem: RowLayout {
                    spacing: Units.spacingSmall
                    Rectangle {
                        Layout.preferredWidth: Units.spacingTiny
                        Layout.fillHeight: true
                        radius: width / 2
                        color: panel.accent
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        RowLayout {
                            Label {
                                Layout.fillWidth: true
                                text: row.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.bold: true
                            }
                            Label {
                                visible: row.badge.length > 0
                                text: row.badge
                                textFormat: Text.PlainText
                                color: panel.accent
                                font.bold: true
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.subtitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: Units.fontSmall
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: Units.spacingLarge
        spacing: Units.spacingMedium

        Label {
            text: qsTrId("recordings.activity")
            font.pixelSize: Units.fontTitle
            font.weight: Font.Black
        }
        TabBar {
            id: tabs

            Layout.fillWidth: true
            currentIndex: root.pageState.libraryTab
            onCurrentIndexChanged: root.pageState.libraryTab = tabs.currentIndex

            TabButton {
                objectName: "eventsTab"
                text: qsTrId("recordings.events") + "  " + root.pageState.events.count
            }
            TabButton {
                objectName: "hoursTab"
                text: qsTrId("recordings.hourly") + "  " + root.pageState.hours.count
            }
        }
        Panel {
            Layout.fillWidth: true
            visible: root.pageState.libraryTab === CameraPlaybackPageState.EventsTab
            prefix: "events"
            state_: root.pageState.eventsPanel
            errorText: root.pageState.eventsError
            emptyTitle: qsTrId("recordings.noEvents")
            emptyHint: qsTrId("recordings.noEventsHint")
            rows: root.pageState.events
            accent: root.pageState.eventColor
            onPicked: row => root.pageState.openEvent(row)
        }
        Panel {
            Layout.fillWidth: true
            visible: root.pageState.libraryTab === CameraPlaybackPageState.HourlyTab
            prefix: "hours"
            state_: root.pageState.hoursPanel
            errorText: root.pageState.hoursError
            emptyTitle: qsTrId("recordings.noRecordings")
            emptyHint: qsTrId("recordings.noRecordingsHint")
            rows: root.pageState.hours
            accent: root.pageState.recordingColor
            onPicked: row => root.pageState.openHour(row)
        }
    }
}
