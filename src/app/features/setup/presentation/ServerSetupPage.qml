import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The first-run and login screen: server address, port, SSL, certificate policy and
// credentials; test, import, LAN discovery and login. A successful login replaces the whole
// navigation stack with the home shell.
Page {
    id: root

    readonly property ServerSetupPageState pageState: ServerSetupPageState {
        services: AppServices
    }

    function openDiscovery() {
        discoverDrawer.open();
    }

    Connections {
        target: root.pageState

        function onMessage(text: string) {
            snackBar.show(text);
        }
        function onEnterShell() {
            AppNavigator.reset("HomeShell", {});
        }
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * Units.spacingXLarge
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: (flick.width - width) / 2
            y: Units.spacingXLarge
            width: Math.min(560, flick.width - 2 * Units.spacingLarge)
            spacing: Units.spacingLarge

            // Header: logo and product name.
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 88
                Layout.preferredHeight: 88
                radius: Units.radiusXLarge
                color: AppTheme.colors.surfaceContainerHighest

                Image {
                    anchors.centerIn: parent
                    sourceSize.width: 64
                    sourceSize.height: 64
                    source: "setup_logo.svg"
                }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Quorvel Nvr"
                font.pixelSize: Units.fontDisplay
                font.weight: Font.ExtraBold
            }

            SetupConnectionCard {
                Layout.fillWidth: true
                pageState: root.pageState
                onDiscoverRequested: root.openDiscovery()
            }

            SectionCard {
                Layout.fillWidth: true

                SetupTileSwitch {
                    Layout.fillWidth: true
                    switchName: "authSwitch"
                    title: qsTrId("setup.auth")
                    subtitle: qsTrId("setup.authHint")
                    checked: root.pageState.authEnabled
                    onToggled: value => root.pageState.authEnabled = value
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.spacingMedium
                    visible: opacity > 0
                    opacity: root.pageState.authEnabled ? 1 : 0

                    Behavior on opacity {
                        NumberAnimation {
                            duration: Units.shortDuration
                        }
                    }

                    TextField {
                        id: userField

                        objectName: "usernameField"
                        Layout.fillWidth: true
                        placeholderText: qsTrId("setup.username")
                        leftPadding: 40
                        text: root.pageState.username
                        onTextEdited: root.pageState.username = text
                        onAccepted: passField.forceActiveFocus()

                        Image {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            sourceSize.width: Units.iconMedium
                            sourceSize.height: Units.iconMedium
                            source: "setup_person.svg"
                        }
                    }
                    TextField {
                        id: passField

                        objectName: "passwordField"
                        Layout.fillWidth: true
                        placeholderText: qsTrId("setup.password")
                        leftPadding: 40
                        rightPadding: 44
                        echoMode: root.pageState.obscurePassword ? TextInput.Password : TextInput.Normal
                        passwordCharacter: "•"
                        text: root.pageState.password
                        onTextEdited: root.pageState.password = text
                        onAccepted: root.pageState.login()

                        Image {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            sourceSize.width: Units.iconMedium
                            sourceSize.height: Units.iconMedium
                            source: "setup_lock.svg"
                        }
                        ToolButton {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            icon.source: root.pageState.obscurePassword ? "setup_eye.svg" : "setup_eye_off.svg"
                            ToolTip.visible: hovered
                            ToolTip.text: root.pageState.obscurePassword ? qsTrId("setup.show") : qsTrId("setup.hide")
                            onClicked: root.pageState.obscurePassword = !root.pageState.obscurePassword
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingMedium

                Button {
                    objectName: "testButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTrId("setup.testConnection")
                    onClicked: root.pageState.testConnection()
                }
                Button {
                    objectName: "importButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTrId("setup.import")
                    onClicked: root.pageState.importCameras()
                }
            }
            Button {
                objectName: "loginButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                enabled: !root.pageState.busy
                highlighted: true
                text: root.pageState.busy ? "" : qsTrId("setup.login")
                onClicked: root.pageState.login()

                BusyIndicator {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    visible: root.pageState.busy
                    running: visible
                }
            }
        }
    }

    Drawer {
        id: discoverDrawer

        edge: Qt.BottomEdge
        width: root.width
        height: Math.min(root.height * 0.8, sheetLoader.implicitHeight + 3 * Units.spacingLarge)
        modal: true

        Loader {
            id: sheetLoader

            // The sheet (and its scan) exists only while the drawer is open.
            active: discoverDrawer.visible
            anchors.fill: parent
            anchors.margins: Units.spacingLarge
            anchors.topMargin: 2 * Units.spacingLarge

            sourceComponent: Flickable {
                // The drawer takes its height from here: without it the sheet is an empty strip.
                implicitHeight: sheet.implicitHeight
                contentHeight: sheet.implicitHeight
                clip: true

                Rectangle {
                    id: handle

                    x: (parent.width - handle.width) / 2
                    y: -20
                    width: 36
                    height: 4
                    radius: handle.height / 2
                    color: AppTheme.colors.outline
                }
                LanDiscoverSheet {
                    id: sheet

                    width: parent.width
                    onChosen: (host, port, ssl) => {
                        root.pageState.applyFoundHost(host, port, ssl);
                        discoverDrawer.close();
                    }
                }
            }
        }
    }

    SnackBar {
        id: snackBar

        objectName: "snackBar"

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.spacingXLarge
        width: Math.min(560, root.width - 2 * Units.spacingLarge)
    }
}
