import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A bold title, a hint-coloured subtitle and a switch.
RowLayout {
    id: root

    property string title
    property string subtitle
    property bool checked
    property string switchName

    signal toggled(bool value)

    spacing: Units.spacingMedium

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Units.spacingHairline

        Label {
            Layout.fillWidth: true
            text: root.title
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: root.subtitle
            opacity: 0.6
            font.pixelSize: Units.fontSmall
            wrapMode: Text.Wrap
        }
    }
    Switch {
        objectName: root.switchName
        checked: root.checked
        onToggled: root.toggled(checked)
    }
}
