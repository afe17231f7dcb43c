import QtQuick
import QtQuick.Controls
import App

// A yes/no question before an action that cannot be undone; `confirmed` fires only on the
// confirming button.
Dialog {
    id: root

    property string text: ""
    property string confirmText: qsTrId("ok")
    property string cancelText: qsTrId("cancel")

    signal confirmed

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * Units.spacingLarge : 0, Units.dialogWidth)

    Label {
        objectName: "confirmText"
        width: parent.width
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
    footer: DialogButtonBox {
        Button {
            objectName: "confirmCancel"
            text: root.cancelText
            flat: true
            onClicked: root.reject()
        }
        Button {
            objectName: "confirmAccept"
            text: root.confirmText
            flat: true
            onClicked: root.accept()
        }
    }
    onAccepted: root.confirmed()
}
