pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// "Export recording": a range of one camera (the playback range, the last hours counted when the
// user confirms, or a custom pick), a name, a speed and a source; "Export" asks the server to
// build the export and the outcome shows as a transient message.
Dialog {
    id: root

    property cameraDeviceEntity camera
    property real startTime: 0
    property real endTime: 0
    // True while the server is asked to build the export.
    readonly property bool exporting: root.dialogState.exporting

    readonly property ExportCreateDialogState dialogState: ExportCreateDialogState {
        services: AppServices
        cameraName: root.camera.frigateCamera !== "" ? root.camera.frigateCamera : root.camera.name
        startTime: root.startTime
        endTime: root.endTime
    }
    // The custom pick in progress: the two days at local midnight, in seconds since the epoch.
    property real pickStartDay: 0
    property real pickEndDay: 0

    objectName: "exportCreateDialog"
    modal: true
    anchors.centerIn: parent
    title: qsTrId("exports.exportRecording")
    width: Math.min(parent ? parent.width - 2 * Units.spacingLarge : 0, Units.dialogWidth * 1.3)
    height: Math.min(parent ? parent.height - 2 * Units.spacingLarge : 0, implicitHeight)

    onAboutToShow: {
        root.dialogState.reset();
        nameField.text = root.dialogState.name;
    }
    onAccepted: {
        root.dialogState.name = nameField.text;
        root.dialogState.confirm();
    }

    Connections {
        target: root.dialogState
        function onMessage(text: string) {
            snack.show(text);
        }
    }

    component RangeRow: RadioButton {
        required property int mode
        required property string label
        objectName: "exportRange_" + mode
        text: label
        checked: root.dialogState.rangeMode === mode
        onClicked: root.dialogState.rangeMode = mode
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: Units.spacingMedium

            Frame {
                Layout.fillWidth: true
                background: Rectangle {
                    radius: Units.radiusMedium
                    color: AppTheme.colors.surface
                    border.color: AppTheme.colors.outlineVariant
                }
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 0
                    RangeRow {
                        mode: ExportCreateDialogState.CurrentPlayback
                        label: qsTrId("exports.rangeCurrent")
                    }
                    RangeRow {
                        mode: ExportCreateDialogState.Last1h
                        label: qsTrId("exports.rangeLast1h")
                    }
                    RangeRow {
                        mode: ExportCreateDialogState.Last4h
                        label: qsTrId("exports.rangeLast4h")
                    }
                    RangeRow {
                        mode: ExportCreateDialogState.Last8h
                        label: qsTrId("exports.rangeLast8h")
                    }
                    RangeRow {
                        mode: ExportCreateDialogState.Last12h
                        label: qsTrId("exports.rangeLast12h")
                    }
                    RangeRow {
                        mode: ExportCreateDialogState.Last24h
                        label: qsTrId("exports.rangeLast24h")
                    }
                    RangeRow {
                        mode: ExportCreateDialogState.Custom
                        label: qsTrId("exports.rangeCustom")
                    }
                    Button {
                        objectName: "exportPickRange"
                        visible: root.dialogState.rangeMode === ExportCreateDialogState.Custom
                        Layout.fillWidth: true
                        flat: true
                        icon.source: "qrc:/qt/qml/App/export_calendar.svg"
                        text: qsTrId("exports.pickRange")
                        onClicked: {
                            startPicker.selectedDate = new Date(root.dialogState.customStart * 1000);
                            startPicker.open();
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Image {
                    source: "qrc:/qt/qml/App/export_clock.svg"
                    Layout.preferredWidth: Units.iconSmall
                    Layout.preferredHeight: Units.iconSmall
                }
                Label {
                    objectName: "exportSummary"
                    Layout.fillWidth: true
                    text: root.dialogState.summary
                    elide: Text.ElideRight
                }
            }

            TextField {
                id: nameField

                objectName: "exportName"
                Layout.fillWidth: true
                placeholderText: qsTrId("exports.exportNameHint")
                Label {
                    anchors.bottom: parent.top
                    text: qsTrId("exports.exportName")
                    font.pixelSize: Units.fontCaption
                }
            }

            Label {
                text: qsTrId("exports.playback")
                font.pixelSize: Units.fontCaption
            }
            ComboBox {
                id: playbackBox

                objectName: "exportPlayback"
                Layout.fillWidth: true
                textRole: "text"
                valueRole: "value"
                model: [
                    { text: qsTrId("exports.realtime"), value: "realtime" },
                    { text: qsTrId("exports.timelapse"), value: "timelapse_25x" }
                ]
                currentIndex: root.dialogState.playback === "timelapse_25x" ? 1 : 0
                onActivated: root.dialogState.playback = playbackBox.currentIndex === 1 ? "timelapse_25x" : "realtime"
            }

            Label {
                text: qsTrId("exports.source")
                font.pixelSize: Units.fontCaption
            }
            ComboBox {
                id: sourceBox

                objectName: "exportSource"
                Layout.fillWidth: true
                model: [qsTrId("exports.sourceAuto"), qsTrId("exports.sourceRecordings"), qsTrId("exports.sourcePreview")]
                currentIndex: root.dialogState.sourceMode
                onActivated: root.dialogState.sourceMode = sourceBox.currentIndex
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "exportCancel"
            text: qsTrId("exports.cancel")
            flat: true
            onClicked: root.reject()
        }
        Button {
            objectName: "exportConfirm"
            text: qsTrId("exports.export")
            highlighted: true
            onClicked: root.accept()
        }
    }

    DatePickerDialog {
        id: startPicker

        objectName: "exportStartPicker"
        parent: Overlay.overlay
        title: qsTrId("exports.rangeStart")
        from: new Date(Date.now() - 2592000 * 1000)
        to: new Date(Date.now() + 86400 * 1000)
        onPicked: {
            root.pickStartDay = startPicker.selectedDate.getTime() / 1000;
            endPicker.selectedDate = new Date(root.dialogState.customEnd * 1000);
            endPicker.open();
        }
    }
    DatePickerDialog {
        id: endPicker

        objectName: "exportEndPicker"
        parent: Overlay.overlay
        title: qsTrId("exports.rangeEnd")
        from: startPicker.from
        to: startPicker.to
        onPicked: {
            root.pickEndDay = endPicker.selectedDate.getTime() / 1000;
            startHour.value = root.dialogState.hourOf(root.dialogState.customStart);
            startMinute.value = root.dialogState.minuteOf(root.dialogState.customStart);
            endHour.value = root.dialogState.hourOf(root.dialogState.customEnd);
            endMinute.value = root.dialogState.minuteOf(root.dialogState.customEnd);
            timeDialog.open();
        }
    }
    Dialog {
        id: timeDialog

        objectName: "exportTimeDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        GridLayout {
            columns: 4
            Label {
                objectName: "exportTimeStart"
                text: qsTrId("exports.rangeStart")
                font.bold: true
            }
            Label {
                text: root.dialogState.dayText(root.pickStartDay)
            }
            SpinBox {
                id: startHour

                from: 0
                to: 23
            }
            SpinBox {
                id: startMinute

                from: 0
                to: 59
            }
            Label {
                objectName: "exportTimeEnd"
                text: qsTrId("exports.rangeEnd")
                font.bold: true
            }
            Label {
                text: root.dialogState.dayText(root.pickEndDay)
            }
            SpinBox {
                id: endHour

                from: 0
                to: 23
            }
            SpinBox {
                id: endMinute

                from: 0
                to: 59
            }
        }
        footer: DialogButtonBox {
            Button {
                text: qsTrId("exports.cancel")
                flat: true
                onClicked: timeDialog.reject()
            }
            Button {
                text: qsTrId("exports.save")
                flat: true
                onClicked: timeDialog.accept()
            }
        }
        onAccepted: root.dialogState.applyPick(root.pickStartDay, startHour.value, startMinute.value,
                                               root.pickEndDay, endHour.value, endMinute.value)
    }

    SnackBar {
        id: snack

        objectName: "exportCreateSnack"
        parent: Overlay.overlay
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        anchors.margins: Units.spacingLarge
        width: Units.dialogWidth
    }
}
