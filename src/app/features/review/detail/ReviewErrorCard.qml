import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The page's error in place of its body: icon, "Failed to load", the error and Retry.
Frame {
    id: root

    required property string message

    signal retry

    padding: Units.spacingLarge
    background: Rectangle {
        radius: Units.radiusMedium
        color: AppTheme.colors.surfaceContainerLow
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Units.spacingMedium

        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/qt/qml/App/reviewdetail_error.svg"
            sourceSize.width: Units.iconLarge
            sourceSize.height: Units.iconLarge
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("reviewdetail.loadFailed")
            font.pixelSize: Units.fontTitle
            font.bold: true
        }
        Label {
            objectName: "errorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.message
            textFormat: Text.PlainText
            color: AppTheme.colors.error
            font.pixelSize: Units.fontSmall
        }
        Button {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("reviewdetail.retry")
            icon.source: "qrc:/qt/qml/App/reviewdetail_refresh.svg"
            onClicked: root.retry()
        }
    }
}
