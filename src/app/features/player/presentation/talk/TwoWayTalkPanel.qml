import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The camera player's Talk tab: the relay stream to talk to, the session's endpoint, status and
// error, Start/Stop and Mute, and a tip on setting up the relay.
Item {
    id: root

    required property cameraDeviceEntity camera

    readonly property TwoWayTalkPanelState panelState: TwoWayTalkPanelState {
        services: AppServices
        camera: root.camera
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Units.spacingLarge
        clip: true

        ColumnLayout {
            id: column

            x: Units.spacingLarge
            y: Units.spacingLarge
            width: scroller.width - 2 * Units.spacingLarge
            spacing: Units.spacingMedium

            TextField {
                id: streamField

                objectName: "talkStreamField"
                Layout.fillWidth: true
                placeholderText: qsTrId("talk.streamLabel")
                text: root.panelState.streamName
                enabled: root.panelState.editable
                onTextEdited: root.panelState.streamName = streamField.text
            }
            Label {
                Layout.fillWidth: true
                text: qsTrId("talk.streamHint")
                wrapMode: Text.Wrap
                font.pixelSize: Units.fontSmall
                color: AppTheme.colors.onSurfaceVariant
            }
            TextEdit {
                objectName: "talkEndpoint"
                Layout.fillWidth: true
                visible: root.panelState.endpoint.length > 0
                text: qsTrId("talk.endpoint") + root.panelState.endpoint
                textFormat: Text.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: Text.WrapAnywhere
                font.pixelSize: Units.fontSmall
                color: AppTheme.colors.onSurface
            }
            Label {
                objectName: "talkStatus"
                Layout.fillWidth: true
                visible: root.panelState.status.length > 0
                text: root.panelState.status
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "talkError"
                Layout.fillWidth: true
                visible: root.panelState.error.length > 0
                text: root.panelState.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Units.fontSmall
                color: AppTheme.colors.error
            }
            RowLayout {
                spacing: Units.spacingMedium

                Button {
                    objectName: "talkMainButton"
                    highlighted: true
                    enabled: !root.panelState.connecting
                    icon.source: root.panelState.connected ? "qrc:/qt/qml/App/talk_stop.svg"
                                                           : "qrc:/qt/qml/App/talk_mic.svg"
                    text: root.panelState.connecting ? qsTrId("talk.connectingButton")
                                                     : root.panelState.connected ? qsTrId("talk.stop")
                                                                                 : qsTrId("talk.start")
                    onClicked: {
                        if (root.panelState.connected)
                            root.panelState.stop();
                        else
                            root.panelState.start();
                    }
                }
                Button {
                    objectName: "talkMuteButton"
                    enabled: root.panelState.connected
                    display: AbstractButton.IconOnly
                    icon.source: root.panelState.muted ? "qrc:/qt/qml/App/talk_mic_off.svg"
                                                       : "qrc:/qt/qml/App/talk_mic.svg"
                    text: root.panelState.muted ? qsTrId("talk.unmute") : qsTrId("talk.mute")
                    ToolTip.visible: hovered
                    ToolTip.text: root.panelState.muted ? qsTrId("talk.unmute") : qsTrId("talk.mute")
                    onClicked: root.panelState.toggleMute()
                }
            }
            SectionCard {
                Layout.fillWidth: true

                Label {
                    Layout.fillWidth: true
                    text: qsTrId("talk.tip")
                    wrapMode: Text.Wrap
                    font.pixelSize: Units.fontSmall
                }
            }
        }
    }
}
