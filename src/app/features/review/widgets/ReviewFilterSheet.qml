pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import App

// The review list's filter sheet: cameras, labels and the tab. Nothing changes in the list until
// a button closes the sheet; dismissing it reports nothing.
//   openWith(allCameras: list<string>, selectedCameras: list<string>, allLabels: list<string>,
//            selectedLabels: list<string>, currentType: int): opens it on the list's filters
//            (an empty selection means no filter; types 0 events, 1 alerts, 2 detections, 3 motion)
//   signal finished(var cameras, var labels, int type, bool reset): "Done" and
//            "Apply" send the choices (an empty list = no filter on that side); "Reset" sends
//            empty lists, events and reset = true.
BottomSheet {
    id: root

    readonly property ReviewFilterState filterState: ReviewFilterState {
        onFinished: (cameras, labels, type, reset) => {
            root.close();
            root.finished(cameras, labels, type, reset);
        }
    }

    signal finished(var cameras, var labels, int type, bool reset)

    function openWith(allCameras: var, selectedCameras: var, allLabels: var, selectedLabels: var, currentType: int) {
        root.filterState.start(allCameras, selectedCameras, allLabels, selectedLabels, currentType);
        root.open();
    }

    objectName: "reviewFilterSheet"
    topPadding: Units.spacingCompact
    bottomPadding: Units.spacingCozy

    ColumnLayout {
        id: content

        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingCozy
        Layout.rightMargin: Units.spacingCozy
        spacing: Units.spacingSmall

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: doneButton.implicitHeight

            Label {
                anchors.centerIn: parent
                text: qsTrId("reviewthumb.filters")
                font.bold: true
                font.pixelSize: Units.fontTitle
            }
            Button {
                id: doneButton

                objectName: "reviewFilterDone"
                anchors.right: parent.right
                flat: true
                text: qsTrId("reviewthumb.done")
                onClicked: root.filterState.finish(false)
            }
        }

        Label {
            text: qsTrId("reviewthumb.cameras")
            color: AppTheme.colors.onSurfaceVariant
            font.pixelSize: Units.fontCaption
        }
        SectionCard {
            Layout.fillWidth: true

            Switch {
                objectName: "reviewFilterAllCameras"
                Layout.fillWidth: true
                text: qsTrId("reviewthumb.allCameras")
                // A user's toggle replaces the binding; the state stays the one truth.
                readonly property bool wanted: root.filterState.allCamerasOn
                checked: wanted
                onWantedChanged: checked = wanted
                onToggled: root.filterState.allCamerasOn = checked
            }
            MenuSeparator {
                Layout.fillWidth: true
            }
            Repeater {
                model: root.filterState.allCameras

                Switch {
                    required property string modelData

                    objectName: "reviewFilterCamera_" + modelData
                    Layout.fillWidth: true
                    text: modelData
                    readonly property bool wanted: root.filterState.revision >= 0 && root.filterState.cameraOn(modelData)
                    checked: wanted
                    onWantedChanged: checked = wanted
                    enabled: !root.filterState.allCamerasOn
                    onToggled: root.filterState.setCamera(modelData, checked)
                }
            }
            ReviewFilterEmptyLine {
                visible: root.filterState.allCameras.length === 0
                title: qsTrId("reviewthumb.noCameras")
                subtitle: qsTrId("reviewthumb.noCamerasHint")
            }
        }

        Label {
            text: qsTrId("reviewthumb.labels")
            color: AppTheme.colors.onSurfaceVariant
            font.pixelSize: Units.fontCaption
        }
        SectionCard {
            Layout.fillWidth: true

            Switch {
                objectName: "reviewFilterAllLabels"
                Layout.fillWidth: true
                text: qsTrId("reviewthumb.allLabels")
                readonly property bool wanted: root.filterState.allLabelsOn
                checked: wanted
                onWantedChanged: checked = wanted
                onToggled: root.filterState.allLabelsOn = checked
            }
            MenuSeparator {
                Layout.fillWidth: true
            }
            Label {
                objectName: "reviewFilterQuick"
                visible: root.filterState.quickLabels.length > 0
                text: qsTrId("reviewthumb.quick")
                font.pixelSize: Units.fontCaption
                font.bold: true
            }
            Flow {
                Layout.fillWidth: true
                visible: root.filterState.quickLabels.length > 0
                spacing: Units.spacingSmall

                Repeater {
                    model: root.filterState.quickLabels

                    ChoiceChip {
                        id: labelChip

                        required property string modelData

                        objectName: "reviewFilterChip_" + labelChip.modelData
                        flat: !labelChip.selected
                        highlighted: labelChip.selected
                        text: labelChip.modelData
                        selected: root.filterState.revision >= 0 && root.filterState.labelOn(labelChip.modelData)
                        enabled: !root.filterState.allLabelsOn
                        onClicked: root.filterState.setLabel(labelChip.modelData, !labelChip.selected)
                    }
                }
            }
            MenuSeparator {
                Layout.fillWidth: true
                visible: root.filterState.quickLabels.length > 0
            }
            Repeater {
                model: root.filterState.allLabels

                Switch {
                    required property string modelData

                    objectName: "reviewFilterLabel_" + modelData
                    Layout.fillWidth: true
                    text: modelData
                    readonly property bool wanted: root.filterState.revision >= 0 && root.filterState.labelOn(modelData)
                    checked: wanted
                    onWantedChanged: checked = wanted
                    enabled: !root.filterState.allLabelsOn
                    onToggled: root.filterState.setLabel(modelData, checked)
                }
            }
            ReviewFilterEmptyLine {
                visible: root.filterState.allLabels.length === 0
                title: qsTrId("reviewthumb.noLabels")
                subtitle: qsTrId("reviewthumb.noLabelsHint")
            }
        }

        Label {
            text: qsTrId("reviewthumb.tab")
            color: AppTheme.colors.onSurfaceVariant
            font.pixelSize: Units.fontCaption
        }
        SectionCard {
            Layout.fillWidth: true

            Repeater {
                model: 4

                RowLayout {
                    id: typeRow

                    required property int index

                    Layout.fillWidth: true
                    spacing: Units.spacingMedium

                    IconImage {
                        sourceSize.width: Units.iconMedium
                        sourceSize.height: Units.iconMedium
                        color: AppTheme.colors.onSurfaceVariant
                        source: ReviewThumbTabs.icon(typeRow.index)
                    }
                    RadioButton {
                        objectName: "reviewFilterType_" + typeRow.index
                        Layout.fillWidth: true
                        text: qsTrId(ReviewThumbTabs.labelKey(typeRow.index))
                        readonly property bool wanted: root.filterState.type === typeRow.index
                        checked: wanted
                        onWantedChanged: checked = wanted
                        onClicked: root.filterState.type = typeRow.index
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Units.spacingSmall
            spacing: Units.spacingMedium

            Button {
                objectName: "reviewFilterApply"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                highlighted: true
                text: qsTrId("reviewthumb.apply")
                onClicked: root.filterState.finish(false)
            }
            Button {
                objectName: "reviewFilterReset"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                flat: true
                text: qsTrId("reviewthumb.reset")
                onClicked: root.filterState.finish(true)
            }
        }
    }
}
