import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A boxed row with a title, an optional subtitle and a switch.
Rectangle {
    id: root

    property string title
    property string subtitle
    property bool checked

    signal toggled(bool value)

    implicitHeight: row.implicitHeight + 16
    radius: Units.radiusMedium
    color: "transparent"
    border.color: AppTheme.colors.outlineVariant

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                text: root.title
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                opacity: 0.6
                font.pixelSize: Units.fontCaption
                wrapMode: Text.Wrap
            }
        }
        Switch {
            checked: root.checked
            onToggled: root.toggled(checked)
        }
    }
}
