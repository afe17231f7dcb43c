import QtQuick
import QtQuick.Controls
import App

// Stand-in for the Review section until its own screens arrive.
Page {
    // A ReviewType value; the events tab when not given.
    property int initialType: 0

    Label {
        anchors.centerIn: parent
        text: "Review"
        opacity: 0.6
    }
}
