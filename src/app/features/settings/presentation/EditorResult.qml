import QtQuick
import QtQuick.Controls
import App

// The inline result of an editor's action: the same box for success and failure (the text's
// leading mark tells them apart). The text may quote a server, so it stays plain.
Rectangle {
    id: root

    property string text

    implicitHeight: label.implicitHeight + 2 * Units.spacingMedium
    radius: Units.radiusMedium
    color: AppTheme.colors.surfaceContainerHigh
    border.color: AppTheme.colors.outlineVariant

    Label {
        id: label

        objectName: "resultText"
        anchors.fill: parent
        anchors.margins: Units.spacingMedium
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
}
