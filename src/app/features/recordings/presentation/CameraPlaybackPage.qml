import QtQuick
import QtQuick.Controls
import App

// Stand-in for the recordings page of one camera.
Page {
    id: root

    required property cameraDeviceEntity camera

    header: ToolBar {
        ToolButton {
            objectName: "backButton"
            text: "‹"
            onClicked: AppNavigator.back()
        }
    }
    Label {
        anchors.centerIn: parent
        text: root.camera.name
        textFormat: Text.PlainText
        opacity: 0.6
    }
}
