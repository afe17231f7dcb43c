import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material as M

// Material's tool button with a plain-text label in the case it was written.
M.ToolButton {
    id: control

    font.capitalization: Font.MixedCase
    contentItem: PlainIconLabel {
        control: control
        color: !control.enabled ? control.Material.hintTextColor
            : control.checked || control.highlighted ? control.Material.accent : control.Material.foreground
    }
}
