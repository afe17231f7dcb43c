import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The frame of a notification card: its heading above a card holding the rows given as children.
// It looks like SettingsSection; its rows are not generic rows, so it has its own.
ColumnLayout {
    id: root

    required property string key
    required property string title
    default property alias rows: rowColumn.data

    objectName: "settingsSection_" + root.key
    spacing: Units.spacingSmall

    Label {
        Layout.leftMargin: Units.spacingTiny
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: Units.fontCaption
        font.weight: Font.ExtraBold
        font.letterSpacing: 0.4
        color: AppTheme.colors.onSurfaceVariant
    }
    Rectangle {
        objectName: "settingsCard"
        Layout.fillWidth: true
        implicitHeight: rowColumn.implicitHeight
        radius: Units.radiusLarge
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant
        clip: true

        ColumnLayout {
            id: rowColumn

            width: parent.width
            spacing: 0
        }
    }
}
