import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A label in a muted colour above its value in large bold type.
ColumnLayout {
    id: root

    property string label
    property string value

    spacing: Units.spacingTiny

    Label {
        Layout.fillWidth: true
        text: root.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: AppTheme.colors.onSurfaceVariant
        font.pixelSize: Units.fontSmall
    }
    Label {
        Layout.fillWidth: true
        text: root.value
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: Units.fontTitle
        font.bold: true
    }
}
