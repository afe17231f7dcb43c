pragma ComponentBehavior: Bound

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
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        width: parent.width - 2 * Units.spacingXLarge
        horizontalAlignment: Text.AlignHCenter
    }
    ListView {
        id: list

        objectName: "cameraList"
        anchors.fill: parent
        anchors.margins: Units.spacingLarge
        spacing: Units.spacingSmall
        model: root.cameras.value

        // Names come from the server: plain text, never markup.
        delegate: ItemDelegate {
            id: row

            required property cameraDeviceEntity modelData

            width: list.width
            text: row.modelData.name

            contentItem: Label {
                objectName: "cameraName"
                text: row.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
