import QtQuick
import QtQuick.Controls

// A menu as wide as its widest entry, up to the window: the style's fixed width cuts longer
// entries (and the longer translations) short.
Menu {
    id: menu

    // Read again when entries come or go (a menu built for the current tab) and when their texts
    // change (a new language). Qt 6.4's compiler has no block-scoped variables.
    readonly property real widestEntry: { // qmllint disable compiler
        let widest = 0;
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i);
            if (entry)
                widest = Math.max(widest, entry.implicitWidth);
        }
        return widest;
    }
    readonly property real room: menu.parent ? menu.parent.Window.width : menu.implicitWidth

    width: Math.min(menu.room, Math.max(menu.implicitWidth, menu.widestEntry + menu.leftPadding + menu.rightPadding))
}
