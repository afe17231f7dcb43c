import QtQuick
import App

// The settings screen's server and MQTT editors with the messages they leave on the screen.
Item {
    id: root

    required property SettingsPageState pageState

    function openServer() {
        serverSheet.openNow();
    }
    function openMqtt() {
        mqttSheet.openNow();
    }

    ServerEditorSheet {
        id: serverSheet

        editor: ServerEditorState {
            services: AppServices
            settings: root.pageState
            onMessage: text => snack.show(text)
        }
    }
    MqttEditorSheet {
        id: mqttSheet

        editor: MqttEditorState {
            services: AppServices
            settings: root.pageState
            onMessage: text => snack.show(text)
        }
    }
    SnackBar {
        id: snack

        objectName: "editorSnackBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingLarge
        z: 10
    }
}
