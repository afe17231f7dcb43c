import QtQuick
import App

// A camera's status as a coloured dot, with a white rim on video.
Rectangle {
    id: root

    required property int status
    property bool rim: false

    objectName: "statusDot"
    radius: root.width / 2
    height: root.width
    color: CameraPalette.status(root.status)
    border.width: root.rim ? Units.spacingHairline : 0
    border.color: CameraPalette.overVideo
}
