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

    implicitHeight: row.implicitHeight + 2 * Units.spacingSmall
    radius: Units.radiusMedium
    color: AppTheme.transparent
    border.color: AppTheme.colors.outlineVariant

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: Units.spacingMedium
        anchors.rightMargin: Units.spacingTiny
        spacing: Units.spacingSmall

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingHairline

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
            id: toggle

            checked: root.checked
            // A tap replaces the binding; put it back so the switch keeps showing the owner's value.
            onToggled: {
                root.toggled(toggle.checked);
                toggle.checked = Qt.binding(() => root.checked);
            }
        }
    }
}
