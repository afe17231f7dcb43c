import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import App

// One section of the bottom bar: icon over label, the filled icon while selected.
ToolButton {
    id: root

    required property int index
    required property string label
    required property string iconName
    required property bool selected
    required property HomeShellState shell

    text: root.label
    display: AbstractButton.TextUnderIcon
    icon.source: "qrc:/qt/qml/App/shell_" + root.iconName + (root.selected ? "_filled" : "_outlined") + ".svg"
    icon.width: 24
    icon.height: 24
    icon.color: root.selected ? root.Material.accent : root.Material.foreground
    font.pixelSize: Units.fontCaption
    font.bold: root.selected
    onClicked: root.shell.select(root.index)
}
