import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A camera as a large card: the thumbnail across the card with its status dot, then the name and
// a playback button (neither dot nor button for Birdseye).
ColumnLayout {
    id: root

    required property CameraPageState pageState
    required property cameraDeviceEntity camera
    required property bool birdseye
    required property int status

    signal opened
    signal historyRequested

    objectName: "cameraLargeCard"
    spacing: Units.spacingSmall

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: width * 9 / 16
        clip: true

        CameraThumb {
            anchors.fill: parent
            pageState: root.pageState
            camera: root.camera
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.opened()
        }
        CameraStatusDot {
            visible: !root.birdseye
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Units.spacingMedium
            width: Units.spacingMedium
            status: root.status
            rim: true
        }
    }
    RowLayout {
        Layout.fillWidth: true

        Label {
            objectName: "cameraName"
            Layout.fillWidth: true
            text: root.camera.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.bold: true
        }
        Button {
            objectName: "historyButton"
            visible: !root.birdseye
            flat: true
            icon.source: "qrc:/qt/qml/App/camera_history.svg"
            text: qsTrId("camera.playback")
            onClicked: root.historyRequested()
        }
    }
}
