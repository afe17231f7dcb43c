import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import App

// One chip of a choice that lives in a page's state: it shows `selected` and reports taps. A tap
// on a checkable button flips `checked` and would replace its binding, so the chip that was
// already chosen would lose its look; the binding is put back after every toggle.
Button {
    id: chip

    property bool selected: false

    checkable: true
    checked: chip.selected
    onToggled: chip.checked = Qt.binding(() => chip.selected)
    // The style marks a checked button with a thin line only: the chosen chip is filled instead.
    M.Material.background: chip.selected ? AppTheme.colors.secondaryContainer
                                         : chip.flat ? "transparent" : AppTheme.colors.surfaceContainerHigh
    M.Material.foreground: chip.selected ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.onSurface
}
