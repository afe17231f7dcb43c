pragma Singleton

import QtQuick
import QtQuick.Controls

// The one way a screen opens, replaces or closes another: pages are pushed by name onto the
// window's root stack, so a feature never needs another feature's files, only the page's name and
// its properties. A page is covered while it is not the top of the stack; `top` changes say when.
QtObject {
    id: root

    // Set once by the root window.
    property StackView stack: null
    readonly property int depth: root.stack ? root.stack.depth : 0
    readonly property Item top: root.stack ? root.stack.currentItem : null
    // Pages opened for a result, each with the function that receives it.
    property var waiting: []

    function pageUrl(name: string): string {
        return "qrc:/qt/qml/App/" + name + ".qml";
    }
    function open(name: string, props: var): Item {
        if (!root.stack)
            return null;
        return root.stack.push(root.pageUrl(name), props ? props : {});
    }
    // The opened page hands its result with finish(); `onResult` receives it, or undefined when
    // the page was closed without one.
    // Qt 6.4's compiler cannot read the entries of a `var` list; these functions stay interpreted.
    // qmllint disable compiler
    function openForResult(name: string, props: var, onResult: var): Item {
        const page = root.open(name, props);
        if (page)
            root.waiting = root.liveEntries(null).concat([{
                        "page": page,
                        "onResult": onResult
                    }]);
        return page;
    }
    // The waiting entries whose page still exists, without `page`'s.
    function liveEntries(page: var): var {
        return root.waiting.filter(entry => entry.page !== null && entry.page !== page);
    }
    // qmllint enable compiler
    function replace(name: string, props: var): Item {
        if (!root.stack)
            return null;
        return root.stack.replace(root.stack.currentItem, root.pageUrl(name), props ? props : {});
    }
    // Replaces the whole stack with one page (the splash's decision, a logout).
    function reset(name: string, props: var): Item {
        if (!root.stack)
            return null;
        // At once: a cross-fade from the splash could be left half done when the window drew no
        // frame for it, and a busy stack takes no input.
        return root.stack.replace(null, root.pageUrl(name), props ? props : {}, StackView.Immediate);
    }
    function back() {
        if (root.stack && root.stack.depth > 1)
            root.finish(root.stack.currentItem, undefined);
    }
    // Closes `page` (when it is on top) and gives `result` to its opener.
    // qmllint disable compiler
    function finish(page: var, result: var) {
        if (!root.stack || page !== root.stack.currentItem || root.stack.depth < 2)
            return;
        const entry = root.waiting.find(candidate => candidate.page === page);
        root.waiting = root.liveEntries(page);
        root.stack.pop();
        if (entry)
            entry.onResult(result);
    }
    // qmllint enable compiler
    // The page of the stack that holds `item` (a section of the shell belongs to the shell).
    function pageOf(item: Item): Item {
        let page = item;
        while (page && page.parent !== root.stack)
            page = page.parent;
        return page;
    }
    function isCovered(item: Item): bool {
        const page = root.pageOf(item);
        return page !== null && root.top !== null && page !== root.top;
    }
}
