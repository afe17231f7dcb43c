import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material as M

// Material's tool tip with plain text.
M.ToolTip {
    id: control

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        wrapMode: Text.Wrap
        color: control.Material.foreground
    }
}
