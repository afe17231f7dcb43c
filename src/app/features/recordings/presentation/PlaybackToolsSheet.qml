pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// Playback tools: quick ranges (the sheet stays open) and the quality source (closes the sheet
// and plays the range again).
BottomSheet {
    id: root

    required property CameraPlaybackPageState pageState

    title: qsTrId("recordings.tools")

    component SourceChip: ChoiceChip {
        id: chip

        required property int mode
        required property string labelId
        required property string hintId

        objectName: "source_" + chip.mode
        selected: root.pageState.sourceMode === chip.mode
        text: qsTrId(chip.labelId)
        ToolTip.visible: chip.hovered
        ToolTip.text: qsTrId(chip.hintId)
        onClicked: {
            root.close();
            root.pageState.chooseSourceIndex(chip.mode);
        }
    }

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

            SourceChip {
                mode: CameraPlaybackPageState.Auto
                labelId: "recordings.sourceAuto"
                hintId: "recordings.hintAuto"
            }
            SourceChip {
                mode: CameraPlaybackPageState.Recordings
                labelId: "recordings.sourceHd"
                hintId: "recordings.hintHd"
            }
            SourceChip {
                mode: CameraPlaybackPageState.Preview
                labelId: "recordings.sourceFast"
                hintId: "recordings.hintFast"
            }
        }
    }
}
