import QtQuick
import QtQuick.Controls
import App

// Stand-in for the event's clip player.
Item {
    id: root

    required property string eventId
    property bool clipAvailable: false

    Label {
        anchors.centerIn: parent
        text: "…"
        opacity: 0.6
    }
}
