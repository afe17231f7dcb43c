import QtQuick
import QtQuick.Controls
import App

// Shows the selected section's page, whichever feature registered it. Every switch cross-fades over
// 220 ms to a page made anew; the page left is destroyed when the fade ends.
StackView {
    id: root

    required property HomeShellState pageState

    objectName: "sectionHost"
    clip: true
    Component.onCompleted: root.push(root.pageState.selectedPage, {}, StackView.Immediate)

    Connections {
        target: root.pageState

        function onSelectedIndexChanged() {
            root.replace(null, root.pageState.selectedPage);
        }
    }

    replaceEnter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 220
        }
    }
    replaceExit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: 220
        }
    }
}
