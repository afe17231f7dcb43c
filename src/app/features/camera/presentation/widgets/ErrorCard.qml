import QtQuick
import QtQuick.Controls
import App

// The players' error panel: a title, an optional selectable detail and an optional Retry.
Rectangle {
    id: root

    property string title
    property string detail
    property bool retryable: false

    signal retryClicked

    color: "black"

    Flickable {
        anchors.centerIn: parent
        width: Math.min(520, root.width - 24)
        height: Math.min(root.height - 16, column.implicitHeight)
        contentHeight: column.implicitHeight
        clip: true
        interactive: contentHeight > height

        Column {
            id: column

            width: parent.width
            spacing: 8

            Label {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            ScrollView {
                width: parent.width
                height: Math.min(160, detailText.implicitHeight)
                visible: root.detail.length > 0

                TextEdit {
                    id: detailText

                    objectName: "errorDetail"
                    width: parent.width
                    // A bare status from the players reads in the user's language. Qt 6.4's
                    // compiler has no regular expressions.
                    text: /^HTTP \d+$/.test(root.detail) ? qsTrId("player.httpStatus").arg(root.detail.slice(5)) : root.detail // qmllint disable compiler
                    textFormat: TextEdit.PlainText
                    color: "#bdbdbd"
                    readOnly: true
                    selectByMouse: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
            Button {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.retryable
                highlighted: true
                text: qsTrId("player.retry")
                onClicked: root.retryClicked()
            }
        }
    }
}
