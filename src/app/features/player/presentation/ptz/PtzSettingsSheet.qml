pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The PTZ settings: mode, speed, a D-pad that always moves one step, the camera's presets and a
// final STOP. Mode and speed change the panel's own values.
BottomSheet {
    id: root

    required property PtzPanelState panelState

    objectName: "ptzSettingsSheet"
    title: qsTrId("ptz.settings")

    component Pill: Label {
        leftPadding: Units.spacingSmall
        rightPadding: Units.spacingSmall
        topPadding: Units.spacingTiny
        bottomPadding: Units.spacingTiny
        textFormat: Text.PlainText
        font.pixelSize: Units.fontCaption
        background: Rectangle {
            radius: Units.radiusSmall
            color: AppTheme.colors.secondaryContainer
        }
    }
    Flow {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        spacing: Units.spacingSmall

        Pill {
            objectName: "ptzPillMode"
            text: root.panelState.modePill
        }
        Pill {
            objectName: "ptzPillSpeed"
            text: root.panelState.speedPill
        }
        Pill {
            objectName: "ptzPillPt"
            text: root.panelState.ptPill
        }
        Pill {
            objectName: "ptzPillZoom"
            text: root.panelState.zoomPill
        }
    }

    RowLayout {
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        spacing: 0

        ChoiceChip {
            objectName: "ptzModeCont"
            text: "CONT"
            selected: !root.panelState.stepMode
            onClicked: root.panelState.chooseStepMode(false)
        }
        ChoiceChip {
            objectName: "ptzModeStep"
            text: "STEP"
            selected: root.panelState.stepMode
            onClicked: root.panelState.chooseStepMode(true)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge

        Slider {
            objectName: "ptzSpeedSlider"
            Layout.fillWidth: true
            from: 0.1
            to: 1.0
            stepSize: 0.1
            snapMode: Slider.SnapAlways
            value: root.panelState.speed
            onMoved: root.panelState.speed = value
        }
        Label {
            text: root.panelState.speedPercent + "%"
            textFormat: Text.PlainText
        }
    }

    Label {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        text: qsTrId("ptz.dpadHeading")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
    Grid {
        Layout.alignment: Qt.AlignHCenter
        columns: 3
        spacing: Units.spacingSmall

        Repeater {
            model: ["", "MOVE_UP", "", "MOVE_LEFT", "", "MOVE_RIGHT", "", "MOVE_DOWN", ""]

            delegate: Button {
                id: step

                required property string modelData

                objectName: step.modelData.length > 0 ? "ptzSheet_" + step.modelData : ""
                opacity: step.modelData.length > 0 ? 1 : 0
                enabled: step.modelData.length > 0 && root.panelState.sheetPadEnabled
                text: {
                    switch (step.modelData) {
                    case "MOVE_UP":
                        return qsTrId("ptz.up");
                    case "MOVE_LEFT":
                        return qsTrId("ptz.left");
                    case "MOVE_RIGHT":
                        return qsTrId("ptz.right");
                    case "MOVE_DOWN":
                        return qsTrId("ptz.down");
                    }
                    return "";
                }
                onClicked: root.panelState.tapStepMove(step.modelData)
            }
        }
    }

    Label {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        visible: root.panelState.shownPresets.length > 0
        text: qsTrId("ptz.presets")
        textFormat: Text.PlainText
    }
    Flow {
        objectName: "ptzPresets"
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        visible: root.panelState.shownPresets.length > 0
        spacing: Units.spacingSmall

        Repeater {
            model: root.panelState.shownPresets

            delegate: Button {
                id: preset

                required property string modelData

                objectName: "ptzPreset"
                text: preset.modelData
                // A preset name comes from the server: one plain line.
                contentItem: Label {
                    text: preset.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: root.panelState.goToPreset(preset.modelData)
            }
        }
    }

    Button {
        objectName: "ptzSheetStop"
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        highlighted: true
        text: qsTrId("ptz.stop")
        onClicked: {
            root.panelState.sheetStop();
            root.close();
        }
    }

    Label {
        objectName: "ptzTipZoom"
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        visible: root.panelState.showZoomTip
        text: qsTrId("ptz.tipZoom")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
    Label {
        objectName: "ptzTipPt"
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        visible: root.panelState.showPtTip
        text: qsTrId("ptz.tipPt")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
}
