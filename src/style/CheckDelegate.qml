import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material as M
import QtQuick.Templates as T

// Material's delegate with a plain-text label beside its indicator.
M.CheckDelegate {
    id: control

    contentItem: PlainIconLabel {
        control: control
        leftPadding: !control.mirrored ? 0 : control.indicator.width + control.spacing
        rightPadding: control.mirrored ? 0 : control.indicator.width + control.spacing
        alignment: control.display === T.AbstractButton.IconOnly || control.display === T.AbstractButton.TextUnderIcon ? Qt.AlignCenter : Qt.AlignLeft
        color: control.enabled ? control.Material.foreground : control.Material.hintTextColor
    }
}
