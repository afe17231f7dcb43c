import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// Asks before an event is deleted, naming its camera, time, label and sub label.
BottomSheet {
    id: sheet

    required property EventsPageState pageState

    objectName: "deleteSheet"

    component InfoLine: Label {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        spacing: Units.spacingSmall

        Image {
            source: "qrc:/qt/qml/App/explore_delete.svg"
            sourceSize.width: Units.iconMedium
            sourceSize.height: Units.iconMedium
        }
        Label {
            Layout.fillWidth: true
            text: qsTrId("explore.deleteTitle")
            color: AppTheme.colors.error
            font.pixelSize: Units.fontTitle
            font.bold: true
        }
    }
    Label {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        text: qsTrId("explore.deleteWarning")
        wrapMode: Text.Wrap
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        implicitHeight: info.implicitHeight + 2 * Units.spacingMedium
        radius: Units.radiusMedium
        color: AppTheme.colors.surfaceContainerHigh

        ColumnLayout {
            id: info

            anchors.fill: parent
            anchors.margins: Units.spacingMedium

            InfoLine {
                objectName: "deleteCameraLine"
                text: qsTrId("explore.camera") + ": " + sheet.pageState.deleteCamera
            }
            InfoLine {
                text: qsTrId("explore.time") + ": " + sheet.pageState.deleteTime
            }
            InfoLine {
                visible: sheet.pageState.deleteLabel.length > 0
                text: qsTrId("explore.label") + ": " + sheet.pageState.deleteLabel
            }
            InfoLine {
                visible: sheet.pageState.deleteSubLabel.length > 0
                text: qsTrId("explore.subLabel") + ": " + sheet.pageState.deleteSubLabel
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.margins: Units.spacingLarge
        spacing: Units.spacingMedium

        Button {
            objectName: "deleteCancel"
            Layout.fillWidth: true
            flat: true
            text: qsTrId("explore.cancel")
            onClicked: sheet.close()
        }
        Button {
            objectName: "deleteConfirm"
            Layout.fillWidth: true
            highlighted: true
            M.Material.accent: AppTheme.colors.error
            text: qsTrId("explore.delete")
            onClicked: {
                sheet.close();
                sheet.pageState.deleteEvent(sheet.pageState.deleteId);
            }
        }
    }
}
