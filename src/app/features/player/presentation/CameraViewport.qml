import QtQuick
import App

// One camera's live view at exactly the size it is given, zoomable from 1 to 4 times by pinch,
// double tap or mouse wheel, and dragged around while zoomed. At normal size it leaves horizontal
// drags to the pager around it.
Item {
    id: root

    required property cameraDeviceEntity camera
    required property int mode
    property bool active: true
    readonly property ViewportZoom zoom: ViewportZoom {
        viewWidth: root.width
        viewHeight: root.height
    }
    readonly property bool zoomed: root.zoom.zoomed

    clip: true

    Rectangle {
        anchors.fill: parent
        color: AppTheme.colors.shadow
    }

    Item {
        id: picture

        objectName: "viewportPicture"
        width: root.width
        height: root.height
        transform: [
            Scale {
                xScale: root.zoom.scale
                yScale: root.zoom.scale
            },
            Translate {
                x: root.zoom.offsetX
                y: root.zoom.offsetY
            }
        ]

        AutoStreamPlayer {
            objectName: "viewportPlayer"
            anchors.fill: parent
            services: AppServices
            camera: root.camera
            mode: root.mode
            active: root.active
        }
    }

    PinchHandler {
        id: pinch

        property real lastScale: 1

        target: null
        onActiveChanged: {
            pinch.lastScale = 1;
            if (!pinch.active)
                root.zoom.endGesture();
        }
        onActiveScaleChanged: {
            root.zoom.zoomBy(pinch.activeScale / pinch.lastScale, pinch.centroid.position);
            pinch.lastScale = pinch.activeScale;
        }
    }
    DragHandler {
        id: pan

        property vector2d last: Qt.vector2d(0, 0)

        target: null
        enabled: root.zoomed
        onActiveChanged: {
            pan.last = Qt.vector2d(0, 0);
            if (!pan.active)
                root.zoom.endGesture();
        }
        onTranslationChanged: {
            root.zoom.panBy(pan.translation.x - pan.last.x, pan.translation.y - pan.last.y);
            pan.last = pan.translation;
        }
    }
    WheelHandler {
        id: wheel

        target: null
        onWheel: event => root.zoom.wheel(event.angleDelta.y, wheel.point.position)
    }
    TapHandler {
        onDoubleTapped: (eventPoint, button) => root.zoom.doubleTap(eventPoint.position)
    }

    // A new camera or mode starts at normal size.
    onCameraChanged: root.zoom.reset()
    onModeChanged: root.zoom.reset()
}
