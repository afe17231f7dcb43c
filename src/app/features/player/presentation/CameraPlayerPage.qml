import QtQuick
import QtQuick.Controls
import App

// Stand-in for the single-camera live page.
Page {
    id: root

    required property cameraDeviceEntity camera
    property bool flag: true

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
