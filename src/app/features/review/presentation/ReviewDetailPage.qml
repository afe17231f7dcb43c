import QtQuick
import QtQuick.Controls
import App

// Stand-in for the review detail player. `finished` tells the opener whether the item was marked
// reviewed; it fires once, just before the page leaves.
Page {
    id: root

    required property string reviewId

    signal finished(bool reviewed)

    header: ToolBar {
        ToolButton {
            objectName: "backButton"
            text: "‹"
            onClicked: {
                root.finished(false);
                AppNavigator.back();
            }
        }
    }
    Label {
        anchors.centerIn: parent
        text: root.reviewId
        textFormat: Text.PlainText
        opacity: 0.6
    }
}
