import QtQuick
import QtQuick.Layouts
import App

// One card of an editor sheet: its content framed with a thin outline on the surface colour.
Rectangle {
    id: root

    default property alias content: column.data

    implicitHeight: column.implicitHeight + 32
    radius: 20
    color: AppTheme.colors.surface
    border.color: AppTheme.colors.outlineVariant

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 16
        spacing: Units.spacingMedium
    }
}
