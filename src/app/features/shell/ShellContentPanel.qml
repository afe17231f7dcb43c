import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The wide layout's content: a header with the section's icon, label and subtitle, then its page.
Pane {
    id: root

    required property HomeShellState pageState
    required property bool narrowWindow
    required property real radius

    padding: 0
    M.Material.elevation: 1
    background: Rectangle {
        radius: root.radius
        color: AppTheme.materialBackground
        border.color: AppTheme.hairline
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: 74
            Layout.leftMargin: root.narrowWindow ? Units.spacingLarge : Units.spacingWide
            Layout.rightMargin: root.narrowWindow ? Units.spacingLarge : Units.spacingWide
            Layout.topMargin: root.narrowWindow ? Units.spacingMedium : 0
            Layout.bottomMargin: root.narrowWindow ? Units.spacingMedium : 0
            spacing: Units.spacingCozy

            Rectangle {
                implicitWidth: 42
                implicitHeight: 42
                radius: Units.radiusMedium
                color: AppTheme.selectionTint

                Button {
                    anchors.centerIn: parent
                    enabled: false
                    flat: true
                    padding: 0
                    background: null
                    display: AbstractButton.IconOnly
                    icon.source: root.pageState.selectedIconSource
                    icon.color: AppTheme.materialAccent
                    icon.width: Units.iconLarge
                    icon.height: Units.iconLarge
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingHairline

                Label {
                    objectName: "sectionTitle"
                    text: root.pageState.selectedLabel
                    font.pixelSize: Units.fontHeadline
                    font.bold: true
                }
                Label {
                    Layout.fillWidth: true
                    text: root.pageState.selectedSubtitle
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
