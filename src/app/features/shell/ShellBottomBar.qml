pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import App

// The narrow layout's navigation bar: 80 high, the sections, the selection sliding over 400 ms.
Pane {
    id: root

    required property HomeShellState pageState
    readonly property real slot: root.width / Math.max(1, list.count)

    implicitHeight: 80
    padding: 0
    M.Material.elevation: 3

    Rectangle {
        id: indicator

        y: Units.spacingCompact
        width: 64
        height: 32
        radius: indicator.height / 2
        x: root.slot * root.pageState.selectedIndex + (root.slot - indicator.width) / 2
        color: AppTheme.indicatorTint

        Behavior on x {
            NumberAnimation {
                duration: 400
                easing.type: Easing.OutCubic
            }
        }
    }

    ListView {
        id: list

        anchors.fill: parent
        orientation: ListView.Horizontal
        interactive: false
        // No current row: one would have an unseen highlight chase it across the list,
        // redrawing the window while the rows move.
        currentIndex: -1
        model: root.pageState.sections
        delegate: ShellBottomBarItem {
            id: entry

            width: root.slot
            height: list.height
            onClicked: root.pageState.select(entry.index)
        }
    }
}
