import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import App

// The wide layout's content: a header with the section's icon, label and subtitle, then its page.
Pane {
    id: root

    required property HomeShellState pageState
    required property bool narrowWindow
    required property real radius

    padding: 0
    Material.elevation: 1
    background: Rectangle {
        radius: root.radius
        color: root.Material.background
        border.color: Qt.rgba(root.Material.foreground.r, root.Material.foreground.g, root.Material.foreground.b, 0.08)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: 74
            Layout.leftMargin: root.narrowWindow ? 16 : 22
            Layout.rightMargin: root.narrowWindow ? 16 : 22
            Layout.topMargin: root.narrowWindow ? 12 : 0
            Layout.bottomMargin: root.narrowWindow ? 12 : 0
            spacing: 14

            Rectangle {
                implicitWidth: 42
                implicitHeight: 42
                radius: 12
                color: Qt.rgba(root.Material.accent.r, root.Material.accent.g, root.Material.accent.b, 0.16)

                Button {
                    anchors.centerIn: parent
                    enabled: false
                    flat: true
                    padding: 0
                    background: null
                    display: AbstractButton.IconOnly
                    icon.source: "qrc:/qt/qml/App/shell_" + root.pageState.selectedIconName + "_filled.svg"
                    icon.color: root.Material.accent
                    icon.width: 22
                    icon.height: 22
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Label {
                    objectName: "sectionTitle"
                    text: root.pageState.labels[root.pageState.selectedIndex]
                    font.pixelSize: Units.fontHeadline
                    font.bold: true
                }
                Label {
                    Layout.fillWidth: true
                    text: root.pageState.subtitles[root.pageState.selectedIndex]
                    opacity: 0.7
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        ShellSectionHost {
            Layout.fillWidth: true
            Layout.fillHeight: true
            pageState: root.pageState
        }
    }
}
