pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The buttons under the live video that act on the camera shown: recordings, a still picture, the
// server's detect, snapshots and record switches, manual recording, the layout and fullscreen.
Item {
    id: root

    required property CameraPlayerPageState pageState
    property bool tablet: false
    property bool compact: false
    readonly property int buttonWidth: root.compact ? Units.iconXLarge + Units.spacingCozy : Units.iconXLarge + Units.spacingCozy + Units.spacingTiny

    signal playbackRequested
    signal layoutRequested
    signal fullscreenRequested

    implicitHeight: flow.implicitHeight

    component ActionButton: ToolButton {
        id: button

        property bool active: false
        property string tip

        implicitWidth: root.buttonWidth
        implicitHeight: root.compact ? Units.iconXLarge + Units.spacingMedium : root.buttonWidth
        icon.width: root.compact ? Units.iconMedium : Units.iconMedium + Units.spacingHairline
        icon.height: root.compact ? Units.iconMedium : Units.iconMedium + Units.spacingHairline
        icon.color: button.active ? AppTheme.colors.onErrorContainer : AppTheme.colors.onSurface
        opacity: button.enabled ? 1 : 0.38
        // Some of these buttons open a page: the tip goes at once as that page comes, without the
        // style's half-second fade over it.
        ToolTip {
            parent: button
            visible: (button.hovered || button.pressed) && !root.pageState.covered
            text: button.tip
            exit: null
        }
        background: Rectangle {
            radius: Units.radiusMedium
            color: button.active ? AppTheme.colors.errorContainer : AppTheme.colors.surface
            border.width: 1
            border.color: AppTheme.colors.outlineVariant
        }
    }

    Flow {
        id: flow

        // An x of its own, not an anchor: a dropped anchor would leave the row where it was.
        x: root.tablet ? 0 : (root.width - flow.width) / 2
        width: root.tablet ? root.width : flow.implicitRowWidth
        spacing: root.compact ? Units.spacingXSmall : Units.spacingSmall
        // One centred row, scaled down as a whole when it does not fit (tablets wrap instead).
        // Birdseye has no recordings, so one button fewer.
        readonly property int buttonCount: root.pageState.birdseye ? 7 : 8
        readonly property real implicitRowWidth: flow.buttonCount * root.buttonWidth + (flow.buttonCount - 1) * flow.spacing
        scale: root.tablet || flow.implicitRowWidth <= root.width ? 1 : root.width / flow.implicitRowWidth
        transformOrigin: Item.Top

        ActionButton {
            objectName: "actionPlayback"
            visible: !root.pageState.birdseye
            icon.source: "qrc:/qt/qml/App/cplayer_playback.svg"
            tip: qsTrId("cplayer.playback")
            onClicked: root.playbackRequested()
        }
        ActionButton {
            objectName: "actionSnapshot"
            enabled: !root.pageState.snapshotBusy && root.pageState.snapshotsEnabled
            icon.source: "qrc:/qt/qml/App/cplayer_snapshot.svg"
            tip: root.pageState.snapshotsEnabled ? qsTrId("cplayer.snapshot") : qsTrId("cplayer.snapshotsDisabled")
            onClicked: root.pageState.takeSnapshot()
        }
        ActionButton {
            objectName: "actionDetect"
            enabled: !root.pageState.switchBusy
            active: !root.pageState.detectEnabled
            icon.source: root.pageState.detectEnabled ? "qrc:/qt/qml/App/cplayer_detect.svg" : "qrc:/qt/qml/App/cplayer_detect_off.svg"
            tip: root.pageState.detectEnabled ? qsTrId("cplayer.disableDetection") : qsTrId("cplayer.enableDetection")
            onClicked: root.pageState.requestSwitch(CameraPlayerPageState.Detect)
        }
        ActionButton {
            objectName: "actionSnapshots"
            enabled: !root.pageState.switchBusy
            active: !root.pageState.snapshotsEnabled
            icon.source: root.pageState.snapshotsEnabled ? "qrc:/qt/qml/App/cplayer_bookmark_border.svg" : "qrc:/qt/qml/App/cplayer_bookmark.svg"
            tip: root.pageState.snapshotsEnabled ? qsTrId("cplayer.disableSnapshots") : qsTrId("cplayer.enableSnapshots")
            onClicked: root.pageState.requestSwitch(CameraPlayerPageState.Snapshots)
        }
        ActionButton {
            objectName: "actionRecord"
            enabled: !root.pageState.switchBusy
            active: !root.pageState.recordEnabled
            icon.source: root.pageState.recordEnabled ? "qrc:/qt/qml/App/cplayer_videocam.svg" : "qrc:/qt/qml/App/cplayer_videocam_off.svg"
            tip: root.pageState.recordEnabled ? qsTrId("cplayer.disableRecording") : qsTrId("cplayer.enableRecording")
            onClicked: root.pageState.requestSwitch(CameraPlayerPageState.Record)
        }
        ActionButton {
            objectName: "actionManual"
            enabled: !root.pageState.manualBusy
            active: root.pageState.manualRecording
            icon.source: root.pageState.manualRecording ? "qrc:/qt/qml/App/cplayer_stop.svg" : "qrc:/qt/qml/App/cplayer_record.svg"
            tip: root.pageState.manualRecording ? qsTrId("cplayer.stopRecording") : qsTrId("cplayer.startRecording")
            onClicked: root.pageState.toggleManualRecording()
        }
        ActionButton {
            objectName: "actionLayout"
            icon.source: "qrc:/qt/qml/App/camera_grid.svg"
            tip: qsTrId("cplayer.selectLayout")
            onClicked: root.layoutRequested()
        }
        ActionButton {
            objectName: "actionFullscreen"
            icon.source: "qrc:/qt/qml/App/camera_fullscreen.svg"
            tip: qsTrId("cplayer.fullscreen")
            onClicked: root.fullscreenRequested()
        }
    }
}
