import QtQuick
import App

// A camera's latest frame, fetched again every `interval` ms.
Item {
    id: root

    required property AppServices services
    required property string url
    property int interval: 30000
    property string cacheKey
    property bool showOverlay: false
    property bool slowHint: false
    property bool silent: false
    // False while nobody can see it: no polling, no request in flight.
    property bool active: true

    readonly property HttpSnapshotPlayerState playerState: HttpSnapshotPlayerState {
        services: root.services
        url: root.url
        interval: root.interval
        cacheKey: root.cacheKey
        silent: root.silent
        active: root.active
    }

    // A picture arrived from the server.
    signal pictureArrived

    Connections {
        function onPictureArrived() {
            root.pictureArrived();
        }

        target: root.playerState
    }

    FrameView {
        anchors.fill: parent
        source: root.playerState
    }

    LoadingOverlay {
        anchors.fill: parent
        visible: root.playerState.hasPicture ? root.showOverlay : (root.playerState.loading || root.showOverlay)
                 && !(root.playerState.error.length > 0 && !root.silent)
        slowHint: root.slowHint || root.playerState.slowHint
    }

    StaleBadge {
        visible: root.playerState.stale
    }

    ErrorCard {
        anchors.fill: parent
        visible: root.playerState.renderFailed
                 || (!root.playerState.hasPicture && root.playerState.error.length > 0 && !root.silent)
        title: root.playerState.renderFailed ? qsTrId("player.renderFailed") + ": " + root.playerState.renderError
                                             : qsTrId("player.loadingFailed")
        detail: root.playerState.renderFailed ? root.playerState.displayUrl : root.playerState.error
        retryable: true
        onRetryClicked: root.playerState.fetchNow()
    }
}
