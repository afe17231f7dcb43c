import QtQuick
import QtQuick.Controls

// Over a player whose last picture is old: says so, so a frozen frame never passes for live. At the
// top, clear of the camera's name that tiles write along their bottom edge.
Rectangle {
    id: root

    objectName: "staleBadge"
    anchors.left: parent.left
    anchors.top: parent.top
    anchors.margins: 6
    width: Math.min(label.implicitWidth + 16, parent.width - 12)
    height: label.implicitHeight + 8
    radius: 4
    color: "#cc000000"

    Label {
        id: label

        anchors.centerIn: parent
        width: parent.width - 16
        text: "⚠ " + qsTrId("player.stale")
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "white"
        font.pixelSize: 12
    }
}
