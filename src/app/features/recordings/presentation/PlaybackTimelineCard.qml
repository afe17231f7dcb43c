pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The day timeline: day navigation, the 24-hour bar, the cursor's time, the minute-detail strip,
// and the jump window and zoom options.
Rectangle {
    id: root

    required property CameraPlaybackPageState pageState

    implicitHeight: column.implicitHeight + 2 * Units.spacingMedium
    radius: Units.radiusLarge
    color: AppTheme.colors.surfaceContainerLow

    component LegendDot: Row {
        id: dot

        required property color dotColor
        required property string label

        spacing: Units.spacingTiny
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.spacingSmall
            height: Units.spacingSmall
            radius: width / 2
            color: dot.dotColor
        }
        Label {
            text: dot.label
            font.pixelSize: Units.fontSmall
        }
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: Units.spacingMedium
        spacing: Units.spacingSmall

        RowLayout {
            Layout.fillWidth: true

            ToolButton {
                objectName: "previousDay"
                icon.source: "qrc:/qt/qml/App/camera_chevron_left.svg"
                ToolTip.visible: hovered
                ToolTip.text: qsTrId("recordings.previousDay")
                onClicked: root.pageState.jumpDay(-1)
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: dayRow.implicitHeight

                Row {
                    id: dayRow

                    anchors.centerIn: parent
                    spacing: Units.spacingSmall
                    Label {
                        objectName: "dayLabel"
                        text: root.pageState.dayLabel
                        font.bold: true
                    }
                    Label {
                        objectName: "todayBadge"
                        visible: root.pageState.dayIsToday
                        text: qsTrId("recordings.today")
                        color: AppTheme.colors.primary
                    }
                }
            }
            ToolButton {
                objectName: "nextDay"
                enabled: !root.pageState.dayIsToday
                icon.source: "qrc:/qt/qml/App/camera_chevron_right.svg"
                ToolTip.visible: hovered
                ToolTip.text: qsTrId("recordings.nextDay")
                onClicked: root.pageState.jumpDay(1)
            }
        }

        DayTimelineItem {
            objectName: "dayTimeline"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            value: root.pageState.dayValue
            segments: root.pageState.daySegments
            markers: root.pageState.dayMarkers
            hourTicks: root.pageState.dayHourTicks
            noon: root.pageState.dayNoon
            primaryColor: AppTheme.colors.primary
            gridColor: AppTheme.colors.outline
            cursorTextColor: AppTheme.colors.onPrimary
            cursorLabel: root.pageState.cursorLabel
            startLabel: "00:00"
            endLabel: "24:00"
            onChangeStarted: root.pageState.timelineStarted()
            onChanged: fraction => root.pageState.dayTimelineMoved(fraction)
            onChangeEnded: root.pageState.timelineEnded()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingMedium

            Label {
                objectName: "cursorPill"
                text: root.pageState.cursorLabel
                font.bold: true
            }
            Button {
                objectName: "minuteDetailButton"
                flat: true
                text: root.pageState.showMinuteDetail ? qsTrId("recordings.hideDetail") : qsTrId("recordings.minuteDetail")
                onClicked: root.pageState.showMinuteDetail = !root.pageState.showMinuteDetail
            }
            Item {
                Layout.fillWidth: true
            }
            LegendDot {
                dotColor: root.pageState.recordingColor
                label: qsTrId("recordings.recording")
            }
            LegendDot {
                dotColor: root.pageState.eventColor
                label: qsTrId("recordings.event")
            }
        }

        ColumnLayout {
            objectName: "minuteDetail"
            Layout.fillWidth: true
            visible: root.pageState.showMinuteDetail

            RowLayout {
                Label {
                    text: qsTrId("recordings.minuteDetail")
                    font.bold: true
                }
                Label {
                    objectName: "detailLabel"
                    text: root.pageState.detailLabel
                }
            }
            DayTimelineItem {
                objectName: "detailTimeline"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                compact: true
                value: root.pageState.detailValue
                segments: root.pageState.detailSegments
                markers: root.pageState.detailMarkers
                primaryColor: AppTheme.colors.primary
                gridColor: AppTheme.colors.outline
                cursorTextColor: AppTheme.colors.onPrimary
                cursorLabel: root.pageState.cursorLabel
                startLabel: root.pageState.detailStartLabel
                endLabel: root.pageState.detailEndLabel
                onChangeStarted: root.pageState.timelineStarted()
                onChanged: fraction => root.pageState.detailTimelineMoved(fraction)
                onChangeEnded: root.pageState.timelineEnded()
            }
        }

        ItemDelegate {
            objectName: "timelineOptions"
            Layout.fillWidth: true
            text: qsTrId("recordings.timelineOptions") + (root.pageState.timelineOptionsOpen ? "  ▴" : "  ▾")
            onClicked: root.pageState.timelineOptionsOpen = !root.pageState.timelineOptionsOpen
        }

        RowLayout {
            Layout.fillWidth: true
            visible: root.pageState.timelineOptionsOpen

            ColumnLayout {
                Label {
                    text: qsTrId("recordings.jumpWindow")
                }
                Row {
                    spacing: Units.spacingTiny
                    Repeater {
                        model: [60, 300, 600, 1800, 3600]
                        delegate: ChoiceChip {
                            id: jumpChip

                            required property int modelData

                            objectName: "jump_" + jumpChip.modelData
                            flat: true
                            selected: root.pageState.jumpWindow === jumpChip.modelData
                            text: root.pageState.durationLabel(jumpChip.modelData)
                            onClicked: root.pageState.jumpWindow = jumpChip.modelData
                        }
                    }
                }
            }
            Item {
                Layout.fillWidth: true
            }
            ColumnLayout {
                Label {
                    Layout.alignment: Qt.AlignRight
                    text: qsTrId("recordings.zoom")
                }
                Row {
                    spacing: Units.spacingTiny
                    Repeater {
                        model: [7200, 21600, 43200, 86400]
                        delegate: ChoiceChip {
                            id: zoomChip

                            required property int modelData
                            required property int index

                            objectName: "zoom_" + zoomChip.modelData
                            flat: true
                            selected: root.pageState.zoomIndex === zoomChip.index
                            text: root.pageState.durationLabel(zoomChip.modelData)
                            // The zoom is the span of the minute-detail strip: choosing one shows it.
                            onClicked: {
                                root.pageState.zoomIndex = zoomChip.index;
                                root.pageState.showMinuteDetail = true;
                            }
                        }
                    }
                }
            }
        }
    }
}
