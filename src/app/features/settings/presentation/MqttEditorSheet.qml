pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The MQTT editor: broker host (empty follows the server), port, login and topic prefix.
BottomSheet {
    id: root

    required property MqttEditorState editor
    property bool accepted: false

    function openNow() {
        root.accepted = false;
        root.editor.begin();
        root.open();
    }

    objectName: "mqttEditorSheet"
    openFraction: 0.72
    minFraction: 0.48
    maxFraction: 0.92
    onClosed: root.editor.closed(root.accepted)

    Connections {
        target: root.editor
        function onCloseRequested() {
            closeAfterThisFrame.restart();
        }
    }
    // After the current frame, and only while the sheet is still up.
    Timer {
        id: closeAfterThisFrame
        interval: 0
        onTriggered: {
            if (root.opened) {
                root.accepted = true;
                root.close();
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 20
        spacing: Units.spacingMedium

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingSmall

            Image {
                sourceSize.width: Units.iconMedium
                sourceSize.height: Units.iconMedium
                source: "settings_wifi.svg"
            }
            Label {
                Layout.fillWidth: true
                text: qsTrId("settingsEditor.mqttTitle")
                font.pixelSize: Units.fontTitle
                font.bold: true
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "mqttEditorClose"
                enabled: !root.editor.busy
                icon.source: "settings_close.svg"
                ToolTip.visible: hovered
                ToolTip.text: qsTrId("settingsEditor.mqttClose")
                onClicked: root.close()
            }
        }

        Label {
            text: qsTrId("settingsEditor.mqttHostLabel")
            opacity: 0.8
        }
        TextField {
            objectName: "mqttEditorHost"
            Layout.fillWidth: true
            enabled: !root.editor.busy
            placeholderText: qsTrId("settingsEditor.mqttHostHint")
            // Qt 6.4's compiler has no "|" of two enum values (generate_BitOr).
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase // qmllint disable compiler
            text: root.editor.host
            onTextEdited: root.editor.host = text
        }
        Label {
            text: qsTrId("settingsEditor.port")
            opacity: 0.8
        }
        TextField {
            objectName: "mqttEditorPort"
            Layout.fillWidth: true
            enabled: !root.editor.busy
            placeholderText: "1883"
            inputMethodHints: Qt.ImhDigitsOnly
            text: root.editor.port
            onTextEdited: root.editor.port = text
        }
        Label {
            text: qsTrId("settingsEditor.mqttUsername")
            opacity: 0.8
        }
        TextField {
            objectName: "mqttEditorUser"
            Layout.fillWidth: true
            enabled: !root.editor.busy
            inputMethodHints: Qt.ImhNoAutoUppercase
            text: root.editor.username
            onTextEdited: root.editor.username = text
        }
        Label {
            text: qsTrId("settingsEditor.mqttPassword")
            opacity: 0.8
        }
        TextField {
            objectName: "mqttEditorPassword"
            Layout.fillWidth: true
            enabled: !root.editor.busy
            echoMode: TextInput.Password
            text: root.editor.password
            onTextEdited: root.editor.password = text
        }
        Label {
            text: qsTrId("settingsEditor.mqttPrefix")
            opacity: 0.8
        }
        TextField {
            objectName: "mqttEditorPrefix"
            Layout.fillWidth: true
            enabled: !root.editor.busy
            placeholderText: "frigate"
            inputMethodHints: Qt.ImhNoAutoUppercase
            text: root.editor.prefix
            onTextEdited: root.editor.prefix = text
        }
    }

    footer: ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: Units.spacingMedium

        EditorResult {
            objectName: "mqttEditorResult"
            Layout.fillWidth: true
            visible: root.editor.resultText !== ""
            text: root.editor.resultText
            error: root.editor.resultError
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingMedium

            Button {
                objectName: "mqttEditorTest"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                enabled: !root.editor.busy
                flat: true
                icon.source: root.editor.testing ? "" : "settings_wifi.svg"
                text: root.editor.testing ? qsTrId("settingsEditor.testing") : qsTrId("settingsEditor.test")
                onClicked: root.editor.test()

                BusyIndicator {
                    anchors.left: parent.left
                    anchors.leftMargin: Units.spacingSmall
                    anchors.verticalCenter: parent.verticalCenter
                    height: parent.height * 0.6
                    width: height
                    visible: root.editor.testing
                    running: visible
                }
            }
            Button {
                objectName: "mqttEditorSave"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                enabled: !root.editor.busy
                highlighted: true
                icon.source: root.editor.saving ? "" : "settings_save.svg"
                text: root.editor.saving ? qsTrId("settingsEditor.saving") : qsTrId("settingsEditor.save")
                onClicked: root.editor.save()

                BusyIndicator {
                    anchors.left: parent.left
                    anchors.leftMargin: Units.spacingSmall
                    anchors.verticalCenter: parent.verticalCenter
                    height: parent.height * 0.6
                    width: height
                    visible: root.editor.saving
                    running: visible
                }
            }
        }
    }
}
