import QtQuick
import QtQuick.Controls
import App

// One section of the bottom bar: icon over label, the filled icon while selected.
ToolButton {
    id: root

    required property int index
    required property string label
    required property string iconName
    required property bool selected

    text: root.label
    display: AbstractButton.TextUnderIcon
    icon.source: "qrc:/qt/qml/App/shell_" + root.iconName + (root.selected ? "_filled" : "_outlined") + ".svg"
    icon.width: Units.iconXLarge
    icon.height: Units.iconXLarge
    icon.color: root.selected ? AppTheme.materialAccent : AppTheme.materialForeground
    font.pixelSize: Units.fontCaption
    font.bold: root.selected
}
