import QtQuick
import QtQuick.Controls
import App

// Stand-in for the export creation dialog: a camera and a range in seconds since the epoch.
Dialog {
    id: root

    property cameraDeviceEntity camera
    property real startTime: 0
    property real endTime: 0

    modal: true
    anchors.centerIn: parent
    standardButtons: Dialog.Cancel
}
