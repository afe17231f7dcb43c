import QtQuick
import App

// The live view of one camera: picks a stream kind, plays video through libmpv under still frames,
// and falls back from video to MJPEG and snapshots.
Item {
    id: root

    required property AppServices services
    required property cameraDeviceEntity camera
    property bool thumbnail: false
    // One of several videos on the page (a thumbnail, a grid cell): drawn as a tile.
    property bool tile: thumbnail
    // A StreamMode value, or -1 for the automatic choice.
    property int mode: -1
    // The embedding page clears it while it is covered; a tile scrolled out of its view and a
    // hidden player stop on their own.
    property bool active: true

    // The nearest Flickable around the player, whose visible area decides whether it is on screen.
    // Qt 6.4's compiler cannot type a walk up the parents nor Flickable's geometry: these two
    // bindings stay interpreted.
    // qmllint disable compiler
    readonly property Flickable viewport: {
        for (var p = root.parent; p; p = p.parent) {
            if (p instanceof Flickable)
                return p;
        }
        return null;
    }
    readonly property bool inViewport: {
        if (!root.viewport)
            return true;
        // Read so that the binding follows scrolling and resizing.
        var unused = [root.viewport.contentX, root.viewport.contentY, root.viewport.width, root.viewport.height,
                      root.x, root.y, root.width, root.height];
        var p = root.mapToItem(root.viewport, 0, 0);
        return p.x + root.width > 0 && p.y + root.height > 0 && p.x < root.viewport.width && p.y < root.viewport.height;
    }
    // qmllint enable compiler
    readonly property bool running: root.active && root.visible && root.inViewport

    readonly property AutoStreamPlayerState playerState: AutoStreamPlayerState {
        services: root.services
        camera: root.camera
        thumbnail: root.thumbnail
        requestedMode: root.mode
        active: root.running
    }
    readonly property int shownView: root.playerState.view
    readonly property QtObject inner: body.item
    // No new frames: a video that stopped, or a picture player whose last picture is old.
    // Qt 6.4's compiler has no optional lookup: this binding stays interpreted.
    // qmllint disable compiler
    readonly property bool stalled: root.playerState.stalled || ((root.inner as MjpegStreamPlayer)?.playerState.stale ?? false)
                                    || ((root.inner as HttpSnapshotPlayer)?.playerState.stale ?? false)
    // qmllint enable compiler

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    function componentFor(view: int): Component {
        switch (view) {
        case AutoStreamPlayerState.Birdseye:
            return birdseyeView;
        case AutoStreamPlayerState.ThumbMjpeg:
        case AutoStreamPlayerState.Mjpeg:
            return mjpegView;
        case AutoStreamPlayerState.ThumbSnapshot:
        case AutoStreamPlayerState.Snapshot:
            return snapshotView;
        case AutoStreamPlayerState.Video:
            return videoView;
        default:
            return null;
        }
    }

    // One component per view; a new identity (camera, kind, URL) gets a fresh inner player.
    Loader {
        id: body

        property string builtIdentity

        anchors.fill: parent
        active: root.running
        sourceComponent: root.componentFor(root.shownView)
        onLoaded: body.builtIdentity = root.playerState.innerIdentity
    }

    Connections {
        function onViewChanged() {
            if (body.item === null || body.builtIdentity === root.playerState.innerIdentity)
                return;
            body.builtIdentity = root.playerState.innerIdentity;
            if (body.sourceComponent === root.componentFor(root.shownView)) {
                body.active = false;
                body.active = Qt.binding(() => root.running);
            }
        }

        target: root.playerState
    }

    // The components reach the player by its id. Bound components would say so to the linter, but
    // Qt 6.4 refuses to let a Loader create a bound component, hence the linter is told here (and
    // the 6.4 compiler, which cannot see the id either, leaves these bindings to the interpreter).
    // qmllint disable unqualified compiler
    Component {
        id: birdseyeView

        BirdseyeLocalGridPlayer {
            services: root.services
            thumbnail: root.thumbnail
        }
    }

    Component {
        id: mjpegView

        MjpegStreamPlayer {
            id: mjpeg

            readonly property bool full: root.shownView === AutoStreamPlayerState.Mjpeg

            services: root.services
            url: mjpeg.full ? root.playerState.url : root.playerState.mjpegUrl
            cacheKey: root.playerState.cacheKey
            silent: root.thumbnail
            minPublishInterval: mjpeg.full ? 0 : 100
            onPictureArrived: root.playerState.innerPictureArrived()
        }
    }

    Component {
        id: snapshotView

        HttpSnapshotPlayer {
            services: root.services
            url: root.shownView === AutoStreamPlayerState.Snapshot ? root.playerState.url : root.playerState.snapshotUrl
            interval: 30000
            cacheKey: root.playerState.cacheKey
            silent: root.thumbnail
            onPictureArrived: root.playerState.innerPictureArrived()
        }
    }

    Component {
        id: videoView

        VideoStreamBody {
            services: root.services
            playerState: root.playerState
            tile: root.tile
        }
    }
    // qmllint enable unqualified compiler

    ErrorCard {
        objectName: "liveError"
        anchors.fill: parent
        visible: root.shownView === AutoStreamPlayerState.NoUrl || root.shownView === AutoStreamPlayerState.Failed
        title: root.shownView === AutoStreamPlayerState.NoUrl ? qsTrId("player.noUrl")
                                                              : root.playerState.offline ? qsTrId("player.stale")
                                                                                         : qsTrId("player.openFailed") + ": " + root.playerState.error
        detail: root.shownView === AutoStreamPlayerState.NoUrl ? qsTrId("player.checkSettings") : root.playerState.displayUrl
        retryable: root.shownView === AutoStreamPlayerState.Failed
        onRetryClicked: root.playerState.retry()
    }
}
