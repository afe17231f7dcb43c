import QtQuick
import QtQuick.Controls

// Stand-in for the event's clip player until it arrives.
Item {
    id: root

    required property string eventId
    property bool clipAvailable

    Label {
        anchors.centerIn: parent
        text: root.clipAvailable ? "Clip" : "-"
        opacity: 0.6
    }
}
