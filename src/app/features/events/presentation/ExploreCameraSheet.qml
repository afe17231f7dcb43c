pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// Chooses the explorer's cameras on a working copy: "All" empties it, and choosing every camera
// means the same. Apply hands the copy to the page; Cancel and dismissing change nothing.
BottomSheet {
    id: sheet

    required property EventsPageState pageState

    objectName: "cameraSheet"
    title: qsTrId("explore.allCameras")

    Switch {
        objectName: "cameraSheetAll"
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        text: qsTrId("explore.all")
        checked: sheet.pageState.sheetChosen.length === 0
        onToggled: sheet.pageState.setSheetAll(checked)
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: Units.spacingHairline / 2
        color: AppTheme.colors.outlineVariant
    }
    Label {
        objectName: "cameraSheetEmpty"
        Layout.leftMargin: Units.spacingLarge
        visible: sheet.pageState.sheetOptions.length === 0
        text: qsTrId("explore.noCameras")
    }
    ListView {
        id: options

        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(options.contentHeight, sheet.parent ? sheet.parent.height / 2 : 0)
        visible: sheet.pageState.sheetOptions.length > 0
        clip: true
        // No current row: one would have an unseen highlight chase it across the list,
        // redrawing the window while the rows move.
        currentIndex: -1
        model: sheet.pageState.sheetOptions

        delegate: Switch {
            id: option

            required property string modelData

            objectName: "cameraOption_" + option.modelData
            width: options.width
            leftPadding: Units.spacingLarge
            text: option.modelData
            // Reading the list makes the binding follow it.
            checked: sheet.pageState.sheetChosen.length >= 0 && sheet.pageState.sheetHas(option.modelData)
            onToggled: sheet.pageState.setSheetCamera(option.modelData, option.checked)
            contentItem: Label {
                leftPadding: option.indicator.width + option.spacing
                text: option.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.margins: Units.spacingLarge
        spacing: Units.spacingMedium

        Button {
            objectName: "cameraSheetCancel"
            Layout.fillWidth: true
            flat: true
            text: qsTrId("explore.cancel")
            onClicked: sheet.close()
        }
        Button {
            objectName: "cameraSheetApply"
            Layout.fillWidth: true
            highlighted: true
            text: qsTrId("explore.apply")
            onClicked: {
                sheet.close();
                sheet.pageState.applyCameraSheet();
            }
        }
    }
}
