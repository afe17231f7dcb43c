import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The item's start and end (when the server gave numbers) and the id it was opened with.
ColumnLayout {
    id: root

    required property string startText
    required property string endText
    required property string reviewId

    spacing: Units.spacingTiny

    Label {
        objectName: "startLine"
        visible: root.startText !== ""
        text: root.startText
        textFormat: Text.PlainText
    }
    Label {
        objectName: "endLine"
        visible: root.endText !== ""
        text: root.endText
        textFormat: Text.PlainText
    }
    Label {
        objectName: "reviewIdLine"
        Layout.fillWidth: true
        text: qsTrId("reviewdetail.reviewIdLabel") + root.reviewId
        textFormat: Text.PlainText
        wrapMode: Text.WrapAnywhere
        font.pixelSize: Units.fontCaption
    }
}
