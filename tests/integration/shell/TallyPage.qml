import QtQuick
import QtQuick.Controls
import App

// The page of the suite's own section.
Page {
    objectName: "tallyPage"

    Label {
        anchors.centerIn: parent
        text: qsTrId("tally.body")
    }
}
