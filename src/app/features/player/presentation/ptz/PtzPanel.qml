import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The PTZ controls of the camera player: the direction pad with its hint, the zoom and stop strip
// and the settings sheet. Commands go to the tab, which publishes them; the panel never waits.
Item {
    id: root

    required property PtzTabState tab

    readonly property PtzPanelState panelState: PtzPanelState {
        services: AppServices
        sink: root.tab
        active: root.visible && root.Window.window !== null
        panelWidth: root.width
        panelHeight: root.height > 0 ? root.height : Screen.height
    }

    function openSettings() {
        sheet.open();
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Units.spacingMedium
        spacing: Units.spacingMedium

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Units.radiusLarge
            color: AppTheme.colors.surfaceContainerLow

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Units.spacingMedium
                spacing: Units.spacingSmall

                PtzPad {
                    objectName: "ptzPad"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    panelState: root.panelState
                }
                Label {
                    objectName: "ptzHint"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.panelState.stepMode ? qsTrId("ptz.hintStep") : qsTrId("ptz.hintCont")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: root.panelState.compact ? Units.fontCaption : Units.fontBody
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
        }

        PtzStrip {
            objectName: "ptzStrip"
            Layout.fillWidth: true
            panelState: root.panelState
            onSettingsRequested: root.openSettings()
            onRefreshRequested: root.tab.refresh()
        }
    }

    PtzSettingsSheet {
        id: sheet

        parent: Overlay.overlay
        panelState: root.panelState
    }
}
