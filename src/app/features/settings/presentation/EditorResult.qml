import QtQuick
import QtQuick.Controls
import App

// The inline result of an editor's action, in the error colours for a failure. The text may quote
// a server, so it stays plain.
Rectangle {
    id: root

    property string text
    property bool error: false

    implicitHeight: label.implicitHeight + 2 * Units.spacingMedium
    radius: Units.radiusMedium
    color: root.error ? AppTheme.colors.errorContainer : AppTheme.colors.surfaceContainerHigh
    border.color: root.error ? AppTheme.colors.error : AppTheme.colors.outlineVariant

    Label {
        id: label

        objectName: "resultText"
        anchors.fill: parent
        anchors.margins: Units.spacingMedium
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        // Under the sheet's form with its actions: a long answer is cut rather than push them away.
        maximumLineCount: 4
        elide: Text.ElideRight
        color: root.error ? AppTheme.colors.onErrorContainer : AppTheme.colors.onSurface
    }
}
