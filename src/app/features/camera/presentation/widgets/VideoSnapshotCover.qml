import QtQuick
import App

// Still frames over a video that is still loading.
Item {
    id: root

    required property AppServices services
    property string url
    property string cacheKey
    property bool loading: false
    property bool slowHint: false

    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: root.url.length === 0
    }

    LoadingOverlay {
        anchors.fill: parent
        visible: root.url.length === 0 && root.loading
        slowHint: root.slowHint
    }

    // Idle while the URL is empty, and while the cover is hidden under a playing video.
    HttpSnapshotPlayer {
        objectName: "coverPlayer"
        anchors.fill: parent
        visible: root.url.length > 0
        active: root.visible
        services: root.services
        url: root.url
        interval: 2000
        cacheKey: root.cacheKey
        showOverlay: root.loading
        slowHint: root.slowHint
    }
}
