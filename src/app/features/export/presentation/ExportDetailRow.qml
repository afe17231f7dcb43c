import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One label and its value on the export player's details card.
RowLayout {
    id: kv

    property string label
    property string value
    Layout.fillWidth: true
    Label {
        Layout.preferredWidth: 92
        Layout.alignment: Qt.AlignTop
        text: kv.label
        font.bold: true
    }
    Label {
        objectName: "exportDetail_" + kv.label
        Layout.fillWidth: true
        text: kv.value === "" ? "-" : kv.value
        textFormat: Text.PlainText
        // At a space where there is one: a time keeps its digits together.
        wrapMode: Text.Wrap
    }
}
