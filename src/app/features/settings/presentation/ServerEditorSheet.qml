pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The server editor: SSL, address mode, host, port, the HTTPS options and the login, on copies
// that reach the settings only through a successful Save or Import.
BottomSheet {
    id: root

    required property ServerEditorState editor
    // Set just before a close that follows a successful Save or Import.
    property bool accepted: false

    function openNow() {
        root.accepted = false;
        root.editor.begin();
        root.open();
    }

    objectName: "serverEditorSheet"
    openFraction: 0.9
    minFraction: 0.56
    maxFraction: 0.96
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
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        Layout.topMargin: 6
        Layout.bottomMargin: 14
        spacing: Units.spacingMedium

        RowLayout {
            Layout.fillWidth: true

            Label {
                Layout.fillWidth: true
                text: qsTrId("settingsEditor.title")
                font.pixelSize: Units.fontTitle
                font.bold: true
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "serverEditorClose"
                enabled: !root.editor.busy
                icon.source: "settings_close.svg"
                onClicked: root.close()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: preview.implicitHeight + 2 * Units.spacingSmall
            radius: height / 2
            color: AppTheme.colors.secondaryContainer

            Label {
                id: preview

                objectName: "serverEditorPreview"
                anchors.fill: parent
                anchors.leftMargin: Units.spacingLarge
                anchors.rightMargin: Units.spacingLarge
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignHCenter
                text: root.editor.previewUrl !== "" ? root.editor.previewUrl : qsTrId("settingsEditor.notConfigured")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.colors.onSecondaryContainer
            }
        }

        EditorCard {
            Layout.fillWidth: true

            RowLayout {
                Layout.fillWidth: true

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.spacingHairline

                    Label {
                        Layout.fillWidth: true
                        text: qsTrId("settingsEditor.sslTitle")
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.editor.sslEnabled ? qsTrId("settingsEditor.sslOn") : qsTrId("settingsEditor.sslOff")
                        opacity: 0.6
                        font.pixelSize: Units.fontSmall
                        wrapMode: Text.Wrap
                    }
                }
                Switch {
                    id: sslSwitch

                    objectName: "serverEditorSsl"
                    enabled: !root.editor.busy
                    checked: root.editor.sslEnabled
                    onToggled: {
                        root.editor.sslEnabled = sslSwitch.checked;
                        sslSwitch.checked = Qt.binding(() => root.editor.sslEnabled);
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                ChoiceChip {
                    objectName: "serverEditorModeIp"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    selected: !root.editor.domainMode
                    highlighted: selected
                    text: qsTrId("settingsEditor.modeIp")
                    onClicked: root.editor.domainMode = false
                }
                ChoiceChip {
                    objectName: "serverEditorModeDomain"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    selected: root.editor.domainMode
                    highlighted: selected
                    text: qsTrId("settingsEditor.modeDomain")
                    onClicked: root.editor.domainMode = true
                }
            }

            Label {
                text: qsTrId("settingsEditor.hostLabel")
                opacity: 0.8
            }
            TextField {
                objectName: "serverEditorHost"
                Layout.fillWidth: true
                enabled: !root.editor.busy
                placeholderText: root.editor.domainMode ? qsTrId("settingsEditor.hostHintDomain")
                                                        : qsTrId("settingsEditor.hostHintIp")
                // Qt 6.4's compiler has no "|" of two enum values (generate_BitOr).
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase // qmllint disable compiler
                leftPadding: 40
                text: root.editor.host
                onTextEdited: root.editor.host = text

                Image {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    sourceSize.width: Units.iconMedium
                    sourceSize.height: Units.iconMedium
                    source: "setup_server.svg"
                }
            }
            Label {
                Layout.fillWidth: true
                text: root.editor.domainMode ? qsTrId("settingsEditor.helpDomain") : qsTrId("settingsEditor.helpIp")
                opacity: 0.6
                font.pixelSize: Units.fontCaption
                wrapMode: Text.Wrap
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingMedium

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.spacingHairline

                    Label {
                        text: qsTrId("settingsEditor.port")
                        opacity: 0.8
                    }
                    TextField {
                        objectName: "serverEditorPort"
                        Layout.fillWidth: true
                        enabled: !root.editor.busy
                        placeholderText: root.editor.sslEnabled ? "8971" : "5000"
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: root.editor.port
                        onTextEdited: root.editor.port = text
                    }
                }
                Rectangle {
                    Layout.alignment: Qt.AlignBottom
                    Layout.bottomMargin: Units.spacingXSmall
                    implicitWidth: schemeRow.implicitWidth + 2 * Units.spacingMedium
                    implicitHeight: 40
                    radius: Units.radiusSmall
                    color: AppTheme.transparent
                    border.color: AppTheme.colors.outlineVariant

                    RowLayout {
                        id: schemeRow

                        anchors.centerIn: parent
                        spacing: Units.spacingXSmall

                        Image {
                            sourceSize.width: Units.iconSmall
                            sourceSize.height: Units.iconSmall
                            source: root.editor.sslEnabled ? "setup_lock.svg" : "setup_globe.svg"
                        }
                        Label {
                            objectName: "serverEditorScheme"
                            text: root.editor.sslEnabled ? "HTTPS" : "HTTP"
                        }
                    }
                }
            }

            SetupInnerSwitchRow {
                objectName: "serverEditorPreferTile"
                Layout.fillWidth: true
                visible: root.editor.sslEnabled
                // A login goes over https only: the switch shows that and cannot turn it off.
                enabled: !root.editor.busy && !root.editor.preferHttpsForced
                title: qsTrId("settingsEditor.preferHttps")
                checked: root.editor.preferHttps || root.editor.preferHttpsForced
                onToggled: value => root.editor.preferHttps = value
            }
            SetupInnerSwitchRow {
                objectName: "serverEditorBadCertTile"
                Layout.fillWidth: true
                visible: root.editor.sslEnabled
                enabled: !root.editor.busy
                title: qsTrId("settingsEditor.badCert")
                subtitle: qsTrId("settingsEditor.badCertHint")
                checked: root.editor.allowBadCert
                onToggled: value => root.editor.allowBadCert = value
            }
        }

        EditorCard {
            Layout.fillWidth: true

            RowLayout {
                Layout.fillWidth: true

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.spacingHairline

                    Label {
                        Layout.fillWidth: true
                        text: qsTrId("settingsEditor.authTitle")
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTrId("settingsEditor.authLine")
                        opacity: 0.6
                        font.pixelSize: Units.fontSmall
                        wrapMode: Text.Wrap
                    }
                }
                Switch {
                    id: authSwitch

                    objectName: "serverEditorAuth"
                    enabled: !root.editor.busy
                    checked: root.editor.enableAuth
                    onToggled: {
                        root.editor.enableAuth = authSwitch.checked;
                        authSwitch.checked = Qt.binding(() => root.editor.enableAuth);
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingMedium
                visible: opacity > 0
                opacity: root.editor.enableAuth ? 1 : 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 180
                    }
                }

                TextField {
                    objectName: "serverEditorUser"
                    Layout.fillWidth: true
                    enabled: !root.editor.busy
                    placeholderText: qsTrId("settingsEditor.username")
                    inputMethodHints: Qt.ImhNoAutoUppercase
                    leftPadding: 40
                    text: root.editor.username
                    onTextEdited: root.editor.username = text

                    Image {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        sourceSize.width: Units.iconMedium
                        sourceSize.height: Units.iconMedium
                        source: "setup_person.svg"
                    }
                }
                // The eye sits beside the field, not in it, so it still works while the field is
                // disabled during a test.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: passwordField.implicitHeight

                    TextField {
                        id: passwordField

                        objectName: "serverEditorPassword"
                        anchors.fill: parent
                        enabled: !root.editor.busy
                        placeholderText: qsTrId("settingsEditor.password")
                        echoMode: root.editor.obscurePassword ? TextInput.Password : TextInput.Normal
                        leftPadding: 40
                        rightPadding: 44
                        text: root.editor.password
                        onTextEdited: root.editor.password = text

                        Image {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            sourceSize.width: Units.iconMedium
                            sourceSize.height: Units.iconMedium
                            source: "setup_lock.svg"
                        }
                    }
                    ToolButton {
                        objectName: "serverEditorEye"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        icon.source: root.editor.obscurePassword ? "setup_eye.svg" : "setup_eye_off.svg"
                        ToolTip.visible: hovered
                        ToolTip.text: root.editor.obscurePassword ? qsTrId("settingsEditor.show")
                                                                  : qsTrId("settingsEditor.hide")
                        onClicked: root.editor.obscurePassword = !root.editor.obscurePassword
                    }
                }
            }
        }
    }

    footer: ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        spacing: Units.spacingMedium

        EditorResult {
            objectName: "serverEditorResult"
            Layout.fillWidth: true
            visible: root.editor.resultText !== ""
            text: root.editor.resultText
            error: root.editor.resultError
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingMedium

            Button {
                objectName: "serverEditorTest"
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
                objectName: "serverEditorImport"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                enabled: !root.editor.busy
                flat: true
                icon.source: "settings_download.svg"
                text: qsTrId("settingsEditor.import")
                onClicked: root.editor.importServer()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingMedium

            Button {
                objectName: "serverEditorCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                enabled: !root.editor.busy
                flat: true
                text: qsTrId("settingsEditor.cancel")
                onClicked: root.close()
            }
            Button {
                objectName: "serverEditorSave"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                enabled: !root.editor.busy
                highlighted: true
                text: root.editor.saving ? qsTrId("settingsEditor.saving") : qsTrId("settingsEditor.save")
                onClicked: root.editor.save()
            }
        }
    }
}
