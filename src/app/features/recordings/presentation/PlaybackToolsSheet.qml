pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import App

// Playback tools: quick ranges (the sheet stays open) and the quality source (closes the sheet
// and plays the range again).
BottomSheet {
    id: root

    required property CameraPlaybackPageState pageState

    title: qsTrId("recordings.tools")

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        spacing: Units.spacingSmall

        Label {
            text: qsTrId("recordings.toolsSubtitle")
            color: AppTheme.colors.onSurfaceVariant
        }
        Label {
            text: qsTrId("recordings.quickJump")
            font.bold: true
        }
        Flow {
            Layout.fillWidth: true
            spacing: Units.spacingSmall

            Repeater {
                model: [600, 1800, 3600, 7200, 14400, 21600, 43200, 86400]
                delegate: Button {
                    id: quick

                    required property int modelData

                    objectName: "quick_" + quick.modelData
                    text: root.pageState.durationLabel(quick.modelData)
                    highlighted: quick.modelData === 3600 || quick.modelData === 86400
                    onClicked: root.pageState.applyQuickRange(quick.modelData)
                }
            }
            Button {
                objectName: "quickToday"
                text: qsTrId("recordings.today")
                onClicked: root.pageState.playToday()
            }
            Button {
                objectName: "quickYesterday"
                text: qsTrId("recordings.yesterday")
                onClicked: root.pageState.playYesterday()
            }
        }
        Label {
            text: qsTrId("recordings.qualitySource")
            font.bold: true
        }
        Row {
            spacing: Units.spacingSmall

            Repeater {
                model: [["recordings.sourceAuto", "recordings.hintAuto"], ["recordings.sourceHd", "recordings.hintHd"], ["recordings.sourceFast", "recordings.hintFast"]]
                delegate: Button {
                    id: source

                    required property list<string> modelData
                    required property int index

                    objectName: "source_" + source.index
                    checkable: true
                    checked: root.pageState.sourceMode === source.index
                    text: qsTrId(source.modelData[0])
                    ToolTip.visible: source.hovered
                    ToolTip.text: qsTrId(source.modelData[1])
                    onClicked: {
                        root.close();
                        root.pageState.chooseSourceIndex(source.index);
                    }
                }
            }
        }
    }
}
