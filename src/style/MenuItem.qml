import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material as M

// Material's menu item with a plain-text label.
M.MenuItem {
    id: control

    contentItem: PlainIconLabel {
        readonly property real arrowPadding: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0

        control: control
        leftPadding: !control.mirrored ? indicatorPadding : arrowPadding
        rightPadding: control.mirrored ? indicatorPadding : arrowPadding
        alignment: Qt.AlignLeft
        color: control.enabled ? control.Material.foreground : control.Material.hintTextColor
    }
}
