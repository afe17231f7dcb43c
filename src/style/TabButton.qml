import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material as M

// Material's tab button with a plain-text label in the case it was written.
M.TabButton {
    id: control

    font.capitalization: Font.MixedCase
    contentItem: PlainIconLabel {
        control: control
        color: !control.enabled ? control.Material.hintTextColor
            : control.down || control.checked ? control.Material.accentColor : control.Material.foreground
    }
}
