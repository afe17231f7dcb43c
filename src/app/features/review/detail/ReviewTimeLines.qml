import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// What was seen, and the item's start and end (when the server gave numbers).
ColumnLayout {
    id: root

    required property string startText
    required property string endText
    required property string labels

    spacing: Units.spacingTiny

    Label {
        objectName: "labelsLine"
        Layout.fillWidth: true
        visible: root.labels !== ""
        text: root.labels
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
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
}
