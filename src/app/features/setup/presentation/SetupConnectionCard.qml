import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The connection card of the setup page: SSL, address mode, address, port and the HTTPS options.
SectionCard {
    id: root

    required property ServerSetupPageState pageState

    signal discoverRequested

    SetupTileSwitch {
        Layout.fillWidth: true
        switchName: "sslSwitch"
        title: qsTrId("setup.sslSwitch")
        subtitle: root.pageState.sslEnabled ? qsTrId("setup.sslOn") : qsTrId("setup.sslOff")
        checked: root.pageState.sslEnabled
        onToggled: value => root.pageState.sslEnabled = value
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 0

        ChoiceChip {
            objectName: "ipModeButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            selected: !root.pageState.domainMode
            highlighted: selected
            text: qsTrId("setup.modeIp")
            onClicked: root.pageState.domainMode = false
        }
        ChoiceChip {
            objectName: "domainModeButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            selected: root.pageState.domainMode
            highlighted: selected
            text: qsTrId("setup.modeDomain")
            onClicked: root.pageState.domainMode = true
        }
    }

    Label {
        text: qsTrId("setup.addressLabel")
        opacity: 0.8
    }
    TextField {
        id: hostField

        objectName: "hostField"
        Layout.fillWidth: true
        placeholderText: root.pageState.domainMode ? qsTrId("setup.addressHintDomain") : qsTrId("setup.addressHintIp")
        // Qt 6.4's compiler has no "|" of two enum values (generate_BitOr).
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase // qmllint disable compiler
        leftPadding: 40
        rightPadding: 44
        text: root.pageState.host
        onTextEdited: root.pageState.host = text
        onAccepted: portField.enabled ? portField.forceActiveFocus() : nextItemInFocusChain().forceActiveFocus()

        Image {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            sourceSize.width: Units.iconMedium
            sourceSize.height: Units.iconMedium
            source: "setup_server.svg"
        }
        ToolButton {
            objectName: "discoverButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            icon.source: "setup_radar.svg"
            ToolTip.visible: hovered
            ToolTip.text: qsTrId("setup.lanDiscovery")
            onClicked: root.discoverRequested()
        }
    }
    Label {
        Layout.fillWidth: true
        text: root.pageState.domainMode ? qsTrId("setup.modeLineDomain") : qsTrId("setup.modeLineIp")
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
            opacity: root.pageState.domainMode ? 0.7 : 1

            Label {
                text: qsTrId("setup.port")
                opacity: 0.8
            }
            TextField {
                id: portField

                objectName: "portField"
                Layout.fillWidth: true
                enabled: !root.pageState.domainMode
                placeholderText: root.pageState.sslEnabled ? "8971" : "5000"
                inputMethodHints: Qt.ImhDigitsOnly
                text: root.pageState.port
                onTextEdited: root.pageState.port = text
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
                    source: root.pageState.sslEnabled ? "setup_lock.svg" : "setup_globe.svg"
                }
                Label {
                    text: root.pageState.sslEnabled ? "HTTPS" : "HTTP"
                }
            }
        }
    }

    SetupInnerSwitchRow {
        Layout.fillWidth: true
        visible: root.pageState.sslEnabled
        title: qsTrId("setup.preferHttps")
        // A login goes over https only; the switch shows that and cannot turn it off.
        enabled: !root.pageState.preferHttpsForced
        checked: root.pageState.preferHttps || root.pageState.preferHttpsForced
        onToggled: value => root.pageState.preferHttps = value
    }
    SetupInnerSwitchRow {
        Layout.fillWidth: true
        visible: root.pageState.sslEnabled
        title: qsTrId("setup.allowBadCert")
        subtitle: qsTrId("setup.allowBadCertHint")
        checked: root.pageState.allowBadCert
        onToggled: value => root.pageState.allowBadCert = value
    }
}
