import QtQuick
import QtQuick.Controls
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
}
