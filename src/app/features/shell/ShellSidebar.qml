pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The wide layout's sidebar: brand tile, the sections and the expand/collapse toggle.
Pane {
    id: root

    required property HomeShellState pageState
    required property bool narrowWindow
    readonly property bool expanded: root.pageState.sidebarExpanded

    padding: Units.spacingCompact
    M.Material.elevation: 2

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: root.expanded ? Units.spacingXSmall : 0
            spacing: Units.spacingCompact

            Rectangle {
                id: avatar

                Layout.alignment: root.expanded ? Qt.AlignLeft : Qt.AlignHCenter
                implicitWidth: (root.expanded ? 22 : 20) * 2
                implicitHeight: avatar.implicitWidth
                radius: avatar.width / 2
                color: AppTheme.materialAccent

                Button {
                    anchors.centerIn: parent
                    flat: true
                    enabled: false
                    padding: 0
                    background: null
                    icon.source: "qrc:/qt/qml/App/shell_videocam.svg"
                    icon.color: AppTheme.materialBackground
                    icon.width: Units.iconLarge
                    icon.height: Units.iconLarge
                    display: AbstractButton.IconOnly
                }
            }
            Label {
                visible: root.expanded
                Layout.fillWidth: true
                text: "Quorvel Nvr"
                font.weight: Font.Black
                font.pixelSize: Units.fontTitle
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Units.fontMinimum
                elide: Text.ElideNone
                maximumLineCount: 1
            }
        }

        ListView {
            id: entries

            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: root.narrowWindow ? Units.spacingRoomy : Units.spacingXWide
            spacing: Units.spacingXSmall
            clip: true
            // No current row: one would have an unseen highlight chase it across the list,
            // redrawing the window while the rows move.
            currentIndex: -1
            model: root.pageState.sections

            delegate: ShellSidebarEntry {
                id: entry

                width: entries.width
                expanded: root.expanded
                onClicked: root.pageState.select(entry.index)
            }
        }

        ToolButton {
            id: toggle

            objectName: "sidebarToggle"
            Layout.alignment: root.expanded ? Qt.AlignRight : Qt.AlignHCenter
            icon.source: root.expanded ? "qrc:/qt/qml/App/shell_chevron_left.svg"
                                       : "qrc:/qt/qml/App/shell_chevron_right.svg"
            display: AbstractButton.IconOnly
            ToolTip.visible: toggle.hovered
            ToolTip.text: root.pageState.sidebarToggleTooltip
            onClicked: root.pageState.toggleSidebar()
        }
    }
}
