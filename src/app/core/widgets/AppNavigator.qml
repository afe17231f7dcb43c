pragma Singleton

import QtQuick
import QtQuick.Controls

// The one way a screen opens another: pages are pushed by name onto the window's root stack, so a
// feature never needs another feature's files, only the page's name and its properties.
QtObject {
    id: root

    // Set once by the root window.
    property StackView stack: null
    readonly property int depth: root.stack ? root.stack.depth : 0

    function pageUrl(name: string): string {
        return "qrc:/qt/qml/App/" + name + ".qml";
    }
    function open(name: string, props: var): Item {
        if (!root.stack)
            return null;
        return root.stack.push(root.pageUrl(name), props ? props : {});
    }
    function replace(name: string, props: var): Item {
        if (!root.stack)
            return null;
        return root.stack.replace(root.stack.currentItem, root.pageUrl(name), props ? props : {});
    }
    function back() {
        if (root.stack && root.stack.depth > 1)
            root.stack.pop();
    }
}
