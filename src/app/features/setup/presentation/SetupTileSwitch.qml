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

    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2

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
