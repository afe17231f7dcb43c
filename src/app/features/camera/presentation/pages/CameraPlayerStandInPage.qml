import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// Stand-in for the single-camera player: the camera's name and a way back.
Page {
    id: root

    required property cameraDeviceEntity camera

    objectName: "cameraPlayerStandIn"

    header: ToolBar {
        RowLayout {
            anchors.fill: parent

            ToolButton {
                objectName: "backButton"
                icon.source: "qrc:/qt/qml/App/camera_back.svg"
                onClicked: root.StackView.view.pop()
            }
            Label {
                objectName: "playerCameraName"
                Layout.fillWidth: true
                text: root.camera.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Units.fontTitle
            }
        }
    }
}
