import QtQuick
import QtQuick.Controls
import App

// A row's thumbnail: the candidates tried one after another by the authenticated image.
Rectangle {
    id: root

    property list<string> candidates
    readonly property bool searching: image.status === FrigateAuthImage.Loading && image.index > 0

    implicitWidth: 86
    implicitHeight: 56
    radius: Units.radiusMedium
    color: AppTheme.colors.surfaceContainerHighest
    clip: true

    FrigateAuthImage {
        id: image

        objectName: "todayThumbImage"
        anchors.fill: parent
        services: AppServices
        candidates: root.candidates
        retryOnce: true
        visible: root.candidates.length > 0
    }
    BusyIndicator {
        anchors.centerIn: parent
        width: Units.iconSmall
        height: Units.iconSmall
        running: image.visible && image.status === FrigateAuthImage.Loading && !root.searching
    }
    Image {
        anchors.centerIn: parent
        width: Units.iconXLarge
        height: Units.iconXLarge
        opacity: 0.5
        visible: !image.visible || image.status === FrigateAuthImage.Error || root.searching
        source: !image.visible ? "qrc:/qt/qml/App/today_image.svg" : root.searching ? "qrc:/qt/qml/App/today_image_search.svg" : "qrc:/qt/qml/App/today_broken_image.svg"
        sourceSize.width: Units.iconXLarge
        sourceSize.height: Units.iconXLarge
    }
}
