import QtQuick
import QtQuick.Controls
import App

// Stand-in for the Cameras section until the live view arrives: the server's cameras in list order.
Page {
    id: root

    readonly property Provider cameras: CameraState.cameras

    BusyIndicator {
        anchors.centerIn: parent
        running: root.cameras.loading
    }
    Label {
        anchors.centerIn: parent
        visible: root.cameras.hasError
        text: root.cameras.errorText
        wrapMode: Text.Wrap
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
    }
    ListView {
        objectName: "cameraList"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        model: root.cameras.value

        delegate: ItemDelegate {
            required property var modelData

            width: ListView.view.width
            text: modelData.name
        }
    }
}
