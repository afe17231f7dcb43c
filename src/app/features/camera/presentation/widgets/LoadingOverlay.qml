import QtQuick
import QtQuick.Controls
import App

// Dims the player and shows a connecting box sized to the space available.
Item {
    id: root

    property bool slowHint: false
    // "text": only the text; "inline": spinner and text on one line; "full": spinner above the texts.
    readonly property string variant: root.height < 72 || root.width < 120 ? "text"
                                      : root.height < 110 || root.width < 150 ? "inline" : "full"

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.52
    }

    Item {
        id: fitter

        readonly property real scaleToFit: Math.min(1, root.width / Math.max(1, box.width), root.height / Math.max(1, box.height))

        anchors.centerIn: parent
        width: box.width
        height: box.height
        scale: fitter.scaleToFit

        Rectangle {
            id: box

            width: (root.variant === "text" ? 140 : root.variant === "inline" ? 150 : fullColumn.width + 20)
            height: (root.variant === "text" ? 24 : root.variant === "inline" ? 32 : fullColumn.implicitHeight + 16)
            radius: 10
            color: "#dd1c1c1e"

            Label {
                anchors.centerIn: parent
                visible: root.variant === "text"
                text: qsTrId("player.connecting")
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 11
                font.bold: true
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            Row {
                anchors.centerIn: parent
                visible: root.variant === "inline"
                spacing: 6

                BusyIndicator {
                    width: 18
                    height: 18
                    running: root.visible && root.variant === "inline"
                }
                Label {
                    width: Math.min(implicitWidth, 150 - 20 - 24)
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTrId("player.connecting")
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 12
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }

            Column {
                id: fullColumn

                anchors.centerIn: parent
                visible: root.variant === "full"
                width: Math.min(200, Math.max(connectingLabel.implicitWidth, root.slowHint ? 200 : 0))
                spacing: 8

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 32
                    height: 32
                    running: root.visible && root.variant === "full"
                }
                Label {
                    id: connectingLabel

                    width: parent.width
                    text: qsTrId("player.connecting")
                    textFormat: Text.PlainText
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Label {
                    width: parent.width
                    visible: root.slowHint
                    text: qsTrId("player.slowHint")
                    textFormat: Text.PlainText
                    color: "#ccffffff"
                    font.pixelSize: 12
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
        }
    }
}
