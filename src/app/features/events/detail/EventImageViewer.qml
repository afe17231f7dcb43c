import QtQuick
import QtQuick.Controls
import App

// The full-screen picture: a 16:9 box the user pans and zooms up to eight times its fitted size
// by wheel, drag or pinch. A tap outside it or Escape closes it.
Popup {
    id: root

    // The encoded picture its image has just shown.
    signal imageShown(var bytes)

    property string url
    /// Times the fitted size, 1 to maxZoom.
    property real zoom: 1
    readonly property real maxZoom: 8

    function show(address: string) {
        if (address === "")
            return;
        root.url = address;
        root.open();
    }
    function zoomTo(factor: real, centerX: real, centerY: real) {
        const target = Math.max(1, Math.min(root.maxZoom, factor));
        flick.resizeContent(flick.width * target, flick.height * target, Qt.point(centerX, centerY));
        root.zoom = target;
        flick.returnToBounds();
    }

    objectName: "imageViewer"
    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    // Qt 6.4's compiler has no "|" of two enums.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside // qmllint disable compiler
    padding: 0
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.94 : 0, (parent ? parent.height * 0.94 : 0) * 16 / 9)
    height: width * 9 / 16
    background: Rectangle {
        color: AppTheme.colors.shadow
        radius: Units.radiusMedium
    }
    onAboutToShow: root.zoom = 1

    PinchArea {
        id: pinch

        property real startZoom: 1

        anchors.fill: parent
        onPinchStarted: pinch.startZoom = root.zoom
        onPinchUpdated: pinchEvent => root.zoomTo(pinch.startZoom * pinchEvent.scale,
                                                  pinchEvent.center.x + flick.contentX,
                                                  pinchEvent.center.y + flick.contentY)

        Flickable {
            id: flick

            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: flick.width * root.zoom
            contentHeight: flick.height * root.zoom

            EventAuthedImage {
                objectName: "viewerImage"
                width: flick.contentWidth
                height: flick.contentHeight
                url: root.url
                onShown: bytes => root.imageShown(bytes)
            }
            // On the content: its points are content points already.
            WheelHandler {
                onWheel: event => root.zoomTo(root.zoom * (event.angleDelta.y > 0 ? 1.25 : 0.8), event.x, event.y)
            }
        }
    }
}
