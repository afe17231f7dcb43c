import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import App

// Stands in for a settings page that this build does not have yet.
Page {
    id: root

    property string pageTitle: ""

    objectName: "settingsPendingPage"

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface
        ToolButton {
            objectName: "pageBack"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "‹"
            font.pixelSize: Units.fontHeadline
            onClicked: AppNavigator.back()
        }
        Label {
            anchors.centerIn: parent
            text: root.pageTitle
            textFormat: Text.PlainText
            font.pixelSize: Units.fontTitle
            font.bold: true
        }
    }

    Label {
        anchors.centerIn: parent
        text: qsTrId("settings.pending")
        color: AppTheme.colors.onSurfaceVariant
    }
}
