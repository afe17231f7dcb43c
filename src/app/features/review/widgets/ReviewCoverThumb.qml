import QtQuick
import QtQuick.Controls
import App

// Stand-in for a review item's cover picture.
Item {
    id: root

    property list<string> candidates

    Label {
        anchors.centerIn: parent
        text: "…"
        opacity: 0.6
    }
}
