pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A card with a bold title and one line per row: the label muted, the value bold at the end.
Rectangle {
    id: root

    required property string title
    required property list<string> labels
    required property list<string> values

    implicitHeight: column.implicitHeight + 2 * Units.spacingMedium
    radius: Units.radiusLarge
    color: AppTheme.colors.surfaceContainerLow
    border.color: AppTheme.colors.outlineVariant

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: Units.spacingMedium
        spacing: Units.spacingSmall

        Label {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: true
        }
        Repeater {
            model: root.labels.length

            RowLayout {
                id: row

                required property int index

                Layout.fillWidth: true
                spacing: Units.spacingSmall

                Label {
                    Layout.fillWidth: true
                    text: root.labels[row.index]
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.colors.onSurfaceVariant
                }
                Label {
                    objectName: "metricValue"
                    text: root.values[row.index] ?? ""
                    textFormat: Text.PlainText
                    font.bold: true
                }
            }
        }
    }
}
