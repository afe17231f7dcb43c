import QtQuick
import QtQuick.Controls
import App

// Stand-in for the event detail screen.
Page {
    id: root

    required property string eventId

    header: ToolBar {
        ToolButton {
            objectName: "backButton"
            text: "‹"
            onClicked: AppNavigator.back()
        }
    }
    Label {
        anchors.centerIn: parent
        text: root.eventId
        textFormat: Text.PlainText
        opacity: 0.6
    }
}
