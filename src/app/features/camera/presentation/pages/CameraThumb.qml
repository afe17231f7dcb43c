import QtQuick
import App

// A camera's live thumbnail on the camera page: its own stream choice while the page is live,
// snapshots for a moment after a page opened from it has closed, and nothing while it is covered.
AutoStreamPlayer {
    id: root

    required property CameraPageState pageState

    services: AppServices
    thumbnail: true
    mode: root.pageState.liveEnabled ? -1 : StreamMode.Snapshot
    active: !root.pageState.covered
}
