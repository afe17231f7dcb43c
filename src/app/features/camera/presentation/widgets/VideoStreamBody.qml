import QtQuick
import App

// The video kinds: the libmpv picture, revealed after its first frame under a cover of stills.
Item {
    id: root

    required property AppServices services
    required property AutoStreamPlayerState playerState
    property bool tile: false

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    MpvVideoItem {
        objectName: "video"
        anchors.fill: parent
        controller: root.playerState.videoController
        // Known before the first frame: a tile's picture may take another path than a full view's.
        streamKind: root.tile ? MpvController.LiveTile : MpvController.Live
        // Always drawn: mpv needs its render context before the first frame; the cover fades over it.
    }

    VideoSnapshotCover {
        anchors.fill: parent
        services: root.services
        url: root.playerState.snapshotUrl
        cacheKey: root.playerState.cacheKey
        loading: root.playerState.loading
        slowHint: root.playerState.slowHint
        opacity: root.playerState.showCover ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: 180
                easing.type: Easing.OutCubic
            }
        }
    }
}
