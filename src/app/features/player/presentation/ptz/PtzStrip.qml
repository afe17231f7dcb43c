import QtQuick
import QtQuick.Controls
import App

// Hold-to-zoom buttons, stop, then settings and refresh at the far end; wraps when narrow.
Item {
    id: root

    required property PtzPanelState panelState

    signal settingsRequested
    signal refreshRequested

    implicitHeight: flow.implicitHeight
    onWidthChanged: root.panelState.stripWidth = root.width
    Component.onCompleted: root.panelState.stripWidth = root.width

    // One row with settings and refresh pushed to the far end, or all five wrapping when narrow.
    Flow {
        id: flow

        anchors.left: parent.left
        anchors.right: parent.right
        spacing: root.panelState.stripWraps ? Units.spacingXSmall : Units.spacingSmall

        Button {
            id: zoomIn

            objectName: "ptzZoomIn"
            text: "＋"
            font.pixelSize: Units.fontTitle
            onPressed: root.panelState.startZoom(true)
            onReleased: root.panelState.stopZoom()
            onCanceled: root.panelState.stopZoom()
        }
        Button {
            id: zoomOut

            objectName: "ptzZoomOut"
            text: "－"
            font.pixelSize: Units.fontTitle
            onPressed: root.panelState.startZoom(false)
            onReleased: root.panelState.stopZoom()
            onCanceled: root.panelState.stopZoom()
        }
        Button {
            id: stop

            objectName: "ptzStripStop"
            enabled: root.panelState.controlsEnabled
            text: "■"
            font.pixelSize: Units.fontTitle
            onClicked: root.panelState.stopAction()
        }
        Item {
            visible: !root.panelState.stripWraps
            height: 1
            width: Math.max(0, flow.width - zoomIn.width - zoomOut.width - stop.width - settings.width - refresh.width - 5 * flow.spacing)
        }
        Button {
            id: settings

            objectName: "ptzSettings"
            enabled: root.panelState.controlsEnabled
            text: "⚙"
            font.pixelSize: Units.fontTitle
            onClicked: root.settingsRequested()
        }
        Button {
            id: refresh

            objectName: "ptzRefresh"
            enabled: root.panelState.controlsEnabled
            text: "⟳"
            font.pixelSize: Units.fontTitle
            onClicked: root.refreshRequested()
        }
    }
}
