import QtQuick
import QtQuick.Controls
import App

// An image of the server with the session's media headers: a ring while it loads, the picture,
// or the failure face. A new address loads again; the same one keeps its picture.
Item {
    id: root

    required property string url
    readonly property int status: image.status

    FrigateAuthImage {
        id: image

        objectName: "eventAuthImage"
        anchors.fill: parent
        services: AppServices
        url: root.url
    }
    BusyIndicator {
        anchors.centerIn: parent
        running: image.status === FrigateAuthImage.Loading
        visible: running
    }
    Column {
        objectName: "imageFailure"
        anchors.centerIn: parent
        spacing: Units.spacingTiny
        visible: image.status === FrigateAuthImage.Error

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/qt/qml/App/event_broken_image.svg"
            sourceSize.width: Units.iconXLarge
            sourceSize.height: Units.iconXLarge
            opacity: 0.6
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTrId("event.noImage")
            color: AppTheme.colors.outlineVariant
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTrId("event.snapshotUnavailable")
            font.pixelSize: Units.fontCaption
            color: AppTheme.colors.outline
        }
    }
}
