import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import App

// The wide layout's sidebar: brand tile, the five sections and the expand/collapse toggle.
Pane {
    id: root

    required property HomeShellState pageState
    required property bool narrowWindow
    readonly property bool expanded: root.pageState.sidebarExpanded

    padding: 10
    Material.elevation: 2

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: root.expanded ? 6 : 0
            spacing: 10

            Rectangle {
                Layout.alignment: root.expanded ? Qt.AlignLeft : Qt.AlignHCenter
                implicitWidth: (root.expanded ? 22 : 20) * 2
                implicitHeight: implicitWidth
                radius: width / 2
                color: root.Material.accent

                Button {
                    anchors.centerIn: parent
                    flat: true
                    enabled: false
                    padding: 0
                    background: null
                    icon.source: "qrc:/qt/qml/App/shell_videocam.svg"
                    icon.color: root.Material.background
                    icon.width: 22
                    icon.height: 22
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
                minimumPixelSize: 8
                elide: Text.ElideNone
                maximumLineCount: 1
            }
        }

        ListView {
            id: entries

            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: root.narrowWindow ? 18 : 26
            spacing: 6
            clip: true
            model: root.pageState.sections

            delegate: ShellSidebarEntry {
                width: ListView.view.width
            }
        }

        ToolButton {
            objectName: "sidebarToggle"
            Layout.alignment: root.expanded ? Qt.AlignRight : Qt.AlignHCenter
            icon.source: root.expanded ? "qrc:/qt/qml/App/shell_chevron_left.svg"
                                       : "qrc:/qt/qml/App/shell_chevron_right.svg"
            display: AbstractButton.IconOnly
            ToolTip.visible: hovered
            ToolTip.text: root.pageState.sidebarToggleTooltip
            onClicked: root.pageState.toggleSidebar()
        }
    }
}
