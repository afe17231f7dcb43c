import QtQuick
import QtQuick.Controls
import App

// A train or dataset picture of the server in a rounded square; the photo icon stands in while
// there is no address or the picture failed.
Rectangle {
    id: root

    property string url: ""
    readonly property bool failed: picture.status === FrigateAuthImage.Error

    radius: Units.radiusSmall
    color: AppTheme.colors.surfaceContainerHighest
    clip: true

    FrigateAuthImage {
        id: picture

        objectName: "classificationThumbImage"
        anchors.fill: parent
        visible: root.url !== ""
        services: AppServices
        url: root.url
    }
    IconImage {
        anchors.centerIn: parent
        width: Units.iconMedium
        height: Units.iconMedium
        visible: root.url === "" || root.failed || picture.status === FrigateAuthImage.Loading
        source: "qrc:/qt/qml/App/classification_photo.svg"
        color: AppTheme.colors.onSurfaceVariant
    }
}
