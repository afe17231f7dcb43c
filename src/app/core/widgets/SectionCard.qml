import QtQuick
import QtQuick.Layouts
import App

// A rounded card around a column of a form.
Rectangle {
    id: root

    default property alias content: column.data

    implicitHeight: column.implicitHeight + 2 * Units.spacingLarge
    radius: Units.radiusLarge
    color: AppTheme.colors.surfaceContainerLow
    border.color: AppTheme.colors.outlineVariant

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: Units.spacingLarge
        spacing: Units.spacingMedium
    }
}
