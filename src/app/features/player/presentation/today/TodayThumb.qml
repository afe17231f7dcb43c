import QtQuick
import QtQuick.Controls
import App

// A row's thumbnail: the candidates tried one after another through the authenticated image.
Rectangle {
    id: root

    property list<string> candidates

    implicitWidth: 86
    implicitHeight: 56
    radius: Units.radiusMedium
    color: AppTheme.colors.surfaceContainerHighest
    clip: true

    CandidateWalker {
        id: walker

        urls: root.candidates
    }
    FrigateAuthImage {
        id: image

        objectName: "todayThumbImage"
        anchors.fill: parent
        services: AppServices
        url: walker.currentUrl
        visible: walker.currentUrl.length > 0
        onStatusChanged: {
            if (image.status === FrigateAuthImage.Error)
                walker.failed();
        }
    }
    BusyIndicator {
        anchors.centerIn: parent
        width: Units.iconSmall
        height: Units.iconSmall
        running: image.visible && image.status === FrigateAuthImage.Loading
    }
    Image {
        anchors.centerIn: parent
        width: Units.iconXLarge
        height: Units.iconXLarge
        opacity: 0.5
        visible: !image.visible || image.status === FrigateAuthImage.Error
        source: !image.visible ? "qrc:/qt/qml/App/today_image.svg" : walker.hasMore ? "qrc:/qt/qml/App/today_image_search.svg" : "qrc:/qt/qml/App/today_broken_image.svg"
        sourceSize.width: Units.iconXLarge
        sourceSize.height: Units.iconXLarge
    }
}
