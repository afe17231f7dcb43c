import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material as M

// Material's round button with a plain-text label in the case it was written.
M.RoundButton {
    id: control

    font.capitalization: Font.MixedCase
    contentItem: PlainIconLabel {
        control: control
        color: !control.enabled ? control.Material.hintTextColor
            : control.flat && control.highlighted ? control.Material.accentColor
            : control.highlighted ? control.Material.primaryHighlightedTextColor : control.Material.foreground
    }
}
