import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The item as the server sent it, folded by default, and the address of the video.
Frame {
    id: root

    required property string rawJson
    required property string clipUrl
    property bool expanded: false

    padding: Units.spacingMedium
    background: Rectangle {
        radius: Units.radiusMedium
        color: AppTheme.colors.surfaceContainerLow
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Units.spacingSmall

        ItemDelegate {
            objectName: "rawJsonToggle"
            Layout.fillWidth: true
            text: (root.expanded ? "▾ " : "▸ ") + qsTrId("reviewdetail.rawJson")
            onClicked: root.expanded = !root.expanded
        }
        TextEdit {
            objectName: "rawJsonText"
            Layout.fillWidth: true
            visible: root.expanded
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            text: root.rawJson
            color: AppTheme.colors.onSurface
            font.pixelSize: Units.fontCaption
            font.family: "monospace"
        }
        Label {
            visible: root.expanded && root.clipUrl !== ""
            text: qsTrId("reviewdetail.clipUrlLabel")
            font.pixelSize: Units.fontCaption
            font.bold: true
        }
        TextEdit {
            objectName: "clipUrlText"
            Layout.fillWidth: true
            visible: root.expanded && root.clipUrl !== ""
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            text: root.clipUrl
            color: AppTheme.colors.onSurface
            font.pixelSize: Units.fontCaption
        }
    }
}
