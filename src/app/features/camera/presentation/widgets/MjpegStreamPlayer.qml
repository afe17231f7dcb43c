import QtQuick
import App

// A camera's MJPEG stream, read and cut into pictures by its state.
Item {
    id: root

    required property AppServices services
    required property string url
    property string cacheKey
    property bool silent: false
    property int minPublishInterval: 0
    // False while nobody can see it: the stream is closed and the last picture stays.
    property bool active: true

    readonly property MjpegStreamPlayerState playerState: MjpegStreamPlayerState {
        services: root.services
        url: root.url
        cacheKey: root.cacheKey
        silent: root.silent
        minPublishInterval: root.minPublishInterval
        active: root.active
    }
    readonly property bool showsError: !root.playerState.hasFrame && root.playerState.error.length > 0 && !root.silent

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
        visible: !root.playerState.hasFrame && !root.playerState.hasPicture && !root.showsError
        slowHint: root.playerState.slowHint
    }

    StaleBadge {
        visible: root.playerState.stale
    }

    ErrorCard {
        anchors.fill: parent
        visible: root.showsError
        title: qsTrId("player.loadingFailed")
        detail: root.playerState.error
        retryable: true
        onRetryClicked: root.playerState.connectNow()
    }
}
