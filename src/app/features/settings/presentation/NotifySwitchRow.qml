import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A row of the local notifications card with a switch at its end: a tap anywhere on it asks for
// the other value; the switch shows the stored one until the page's state changes it.
ItemDelegate {
    id: root

    required property string rowKey
    required property string iconSource
    required property string titleText
    property string subtitle: ""
    property bool on: false
    property bool first: false

    signal toggled(bool on)

    objectName: "settingsRow_" + root.rowKey
    Layout.fillWidth: true
    padding: Units.spacingMedium
    onClicked: root.toggled(!root.on)

    contentItem: RowLayout {
        // A row that ignores taps says so: dimmed as the style dims its own disabled controls.
        opacity: root.enabled ? 1 : 0.38
        spacing: Units.spacingMedium

        Rectangle {
            Layout.preferredWidth: Units.iconLarge + Units.spacingSmall
            Layout.preferredHeight: Units.iconLarge + Units.spacingSmall
            radius: Units.radiusMedium
            color: AppTheme.colors.primaryContainer

            Image {
                anchors.centerIn: parent
                sourceSize.width: Units.iconMedium
                sourceSize.height: Units.iconMedium
                source: root.iconSource
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingHairline

            Label {
                Layout.fillWidth: true
                text: root.titleText
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                visible: root.subtitle !== ""
                text: root.subtitle
                textFormat: Text.PlainText
                font.pixelSize: Units.fontCaption
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        Switch {
            objectName: "rowSwitch"
            checked: root.on
            enabled: root.enabled

            // The stored value decides what it shows: a tap on it asks for the other value, as a
            // tap on the row does.
            MouseArea {
                anchors.fill: parent
                onClicked: root.toggled(!root.on)
            }
        }
    }

    Rectangle {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Units.spacingMedium
        anchors.rightMargin: Units.spacingMedium
        height: 1
        visible: !root.first
        color: AppTheme.colors.outlineVariant
    }
}
