import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The face search's answer: the picked picture, the recognised name or that none was, the
// confidence, and a shortcut to show only people.
BottomSheet {
    id: sheet

    required property EventsPageState pageState
    property bool onlyPerson: false

    objectName: "faceSheet"
    onAboutToShow: sheet.onlyPerson = false
    onClosed: sheet.pageState.faceSheetClosed(sheet.onlyPerson)

    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        Layout.preferredHeight: sheet.pageState.facePreviewHeight
        radius: Units.radiusMedium
        clip: true
        color: AppTheme.colors.surfaceContainerHigh

        Image {
            id: preview

            objectName: "facePreview"
            anchors.fill: parent
            source: sheet.pageState.facePreview
            fillMode: Image.Pad
            asynchronous: true
            horizontalAlignment: Image.AlignHCenter
            verticalAlignment: Image.AlignVCenter
            sourceSize.height: sheet.pageState.facePreviewHeight
        }
        Image {
            anchors.centerIn: parent
            visible: preview.status === Image.Error
            source: "qrc:/qt/qml/App/explore_noimage.svg"
            sourceSize.width: Units.iconXLarge
            sourceSize.height: Units.iconXLarge
        }
    }
    Label {
        objectName: "faceTitle"
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        text: sheet.pageState.faceTitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.bold: true
        font.pixelSize: Units.fontTitle
    }
    Label {
        objectName: "faceScore"
        Layout.leftMargin: Units.spacingLarge
        visible: sheet.pageState.faceScoreText.length > 0
        text: sheet.pageState.faceScoreText
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.margins: Units.spacingLarge
        spacing: Units.spacingMedium

        Button {
            objectName: "faceClose"
            Layout.fillWidth: true
            flat: true
            text: qsTrId("explore.close")
            onClicked: sheet.close()
        }
        Button {
            objectName: "faceOnlyPerson"
            Layout.fillWidth: true
            highlighted: true
            enabled: sheet.pageState.faceName.length > 0
            text: qsTrId("explore.onlyPerson")
            onClicked: {
                sheet.onlyPerson = true;
                sheet.close();
            }
        }
    }
}
