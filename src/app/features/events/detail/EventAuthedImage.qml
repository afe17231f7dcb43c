pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import App

// An image of the server with the session's media headers: a ring while it loads, the picture,
// or the failure face. It loads once it is first shown, and again for a new address; the same
// address keeps its picture.
Item {
    id: root

    required property string url
    property bool shownOnce: false
    property FrigateAuthImage image: null
    readonly property int status: root.image ? root.image.status : FrigateAuthImage.Loading

    // The encoded picture just shown (an ArrayBuffer), for the on-device description.
    signal shown(var bytes)

    onVisibleChanged: {
        if (root.visible)
            root.shownOnce = true;
    }
    Component.onCompleted: root.shownOnce = root.visible

    // A Repeater, not a Loader: Qt 6.4's Loader cannot make components bound to this file.
    Repeater {
        model: root.shownOnce && root.url !== "" ? 1 : 0
        onItemAdded: (index, item) => root.image = item as FrigateAuthImage
        onItemRemoved: root.image = null

        FrigateAuthImage {
            objectName: "eventAuthImage"
            width: root.width
            height: root.height
            services: AppServices
            url: root.url
            onImageLoaded: bytes => root.shown(bytes)
        }
    }
    BusyIndicator {
        anchors.centerIn: parent
        running: root.status === FrigateAuthImage.Loading
        visible: running
    }
    Column {
        objectName: "imageFailure"
        anchors.centerIn: parent
        spacing: Units.spacingTiny
        visible: root.status === FrigateAuthImage.Error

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
