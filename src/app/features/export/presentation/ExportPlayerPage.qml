import QtQuick
import QtQuick.Controls
import App

// Stand-in for the export player.
Page {
    id: root

    required property string exportId

    header: ToolBar {
        ToolButton {
            objectName: "backButton"
            text: "‹"
            onClicked: AppNavigator.back()
        }
    }
    Label {
        anchors.centerIn: parent
        text: root.exportId
        textFormat: Text.PlainText
        opacity: 0.6
    }
}
