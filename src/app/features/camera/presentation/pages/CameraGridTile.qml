pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import App

// One cell of the grid: a camera's live tile with its name, or a faint empty box. A new key
// builds the player anew.
Rectangle {
    id: root

    required property CameraGridPageState gridState
    required property bool filled
    required property cameraDeviceEntity camera
    required property string key
    required property bool fullscreen
    // Only the tiles of the page shown play. The pager also builds the page next to it, and a
    // tile is briefly in view before the pager and the grid have placed it.
    required property bool current

    signal opened
    signal menuRequested

    objectName: root.filled ? "gridTile" : "emptyTile"
    radius: root.fullscreen ? Units.radiusSmall : Units.radiusMedium
    color: root.filled ? CameraPalette.tile : CameraPalette.emptyTile
    border.width: root.rim
    border.color: CameraPalette.tileBorder
    clip: true

    readonly property int rim: root.filled ? 1 : 0

    // One player per key: a new key replaces the model, and with it the player.
    Repeater {
        // Not before the cell has its size: a pager without width holds every page in view.
        model: root.filled && root.width > 0 && root.height > 0 ? [root.key] : []

        delegate: AutoStreamPlayer {
            required property string modelData

            objectName: "tilePlayer"
            x: root.rim
            y: root.rim
            width: root.width - 2 * root.rim
            height: root.height - 2 * root.rim
            services: AppServices
            camera: root.camera
            active: root.current
            thumbnail: false
            tile: true
            mode: root.gridState.usesSubStream(root.camera.id) ? StreamMode.Sub : StreamMode.Mjpeg
        }
    }
    MouseArea {
        enabled: root.filled
        anchors.fill: parent
        onClicked: root.opened()
        onPressAndHold: root.menuRequested()
    }
    Label {
        objectName: "tileLabel"
        visible: root.filled
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: root.fullscreen ? Units.spacingXSmall : Units.spacingSmall
        width: Math.min(implicitWidth, root.width - 2 * anchors.margins)
        leftPadding: Units.spacingSmall
        rightPadding: Units.spacingSmall
        topPadding: Units.spacingHairline
        bottomPadding: Units.spacingHairline
        text: root.camera.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: CameraPalette.overVideo
        font.pixelSize: root.fullscreen ? Units.fontCaption : Units.fontSmall
        background: Rectangle {
            radius: height / 2
            color: CameraPalette.hud
        }
    }
}
