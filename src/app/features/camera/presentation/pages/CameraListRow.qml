import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A camera as a row of the list: a small thumbnail, the name, the status dot with its short label,
// and a history button.
ItemDelegate {
    id: root

    required property CameraPageState pageState
    required property cameraDeviceEntity camera
    required property int status
    required property string statusLabel

    signal opened
    signal historyRequested

    objectName: "cameraRow"
    height: root.pageState.rowThumbHeight + Units.spacingMedium
    onClicked: root.opened()

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: Units.spacingXSmall
        anchors.bottomMargin: Units.spacingXSmall
        spacing: Units.spacingMedium

        Rectangle {
            Layout.preferredWidth: root.pageState.rowThumbWidth
            Layout.preferredHeight: root.pageState.rowThumbHeight
            radius: Units.radiusSmall
            clip: true
            color: CameraPalette.tile

            CameraThumb {
                anchors.fill: parent
                pageState: root.pageState
                camera: root.camera
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingTiny

            Label {
                objectName: "cameraName"
                Layout.fillWidth: true
                text: root.camera.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.bold: true
            }
            RowLayout {
                spacing: Units.spacingXSmall

                CameraStatusDot {
                    width: Units.spacingSmall
                    status: root.status
                }
                Label {
                    objectName: "statusLabel"
                    text: root.statusLabel
                    color: CameraPalette.status(root.status)
                    font.pixelSize: Units.fontCaption
                }
            }
        }
        ToolButton {
            id: history

            objectName: "historyButton"
            icon.source: "qrc:/qt/qml/App/camera_history.svg"
            ToolTip.visible: history.hovered
            ToolTip.text: qsTrId("camera.playback")
            onClicked: root.historyRequested()
        }
    }
}
