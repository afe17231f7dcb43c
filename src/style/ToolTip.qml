import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material as M

// Material's tool tip with plain text, drawn in the window's colours the other way round (its
// text colour behind, its background colour for the text), so it stands out in either theme.
M.ToolTip {
    id: control

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        wrapMode: Text.Wrap
        color: control.Material.background
    }
    background: Rectangle {
        implicitHeight: control.Material.tooltipHeight
        color: control.Material.foreground
        opacity: 0.9
        radius: 2
    }
}
