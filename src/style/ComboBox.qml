pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material as M

// Material's combo box whose list shows its entries as plain text.
M.ComboBox {
    id: control

    delegate: M.MenuItem {
        id: entry

        required property var model
        required property int index

        width: ListView.view.width
        // The model is any kind of model, and the view's item is reached through attached
        // properties: beyond Qt 6.4's compiler.
        // An array of objects names its text role on each entry, as the stock delegate reads it.
        text: !control.textRole ? entry.model.modelData // qmllint disable compiler
              : Array.isArray(control.model) ? (entry.model.modelData ?? {})[control.textRole] ?? "" // qmllint disable compiler
              : entry.model[control.textRole] // qmllint disable compiler
        Material.foreground: control.currentIndex === entry.index ? ListView.view.contentItem.Material.accent // qmllint disable compiler
                                                                  : ListView.view.contentItem.Material.foreground
        highlighted: control.highlightedIndex === entry.index
        hoverEnabled: control.hoverEnabled
        contentItem: PlainIconLabel {
            control: entry
            alignment: Qt.AlignLeft
            color: entry.enabled ? entry.Material.foreground : entry.Material.hintTextColor
        }
    }
}
