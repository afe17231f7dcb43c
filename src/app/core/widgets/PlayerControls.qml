import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The controls over a video that plays a file: lay it over the video. A tap shows or hides the
// bar; the bar holds play/pause, the position, a seek slider that seeks when released and the
// length, on a dark fade so its white content stays legible. It fades and slides down a quarter
// of its height when it hides, two seconds into playback.
Item {
    id: root

    required property MpvController player
    // The owner is opening media: play/pause waits.
    property bool busy: false
    readonly property PlayerTransport transport: PlayerTransport {
        player: root.player
        busy: root.busy
    }

    MouseArea {
        objectName: "playerTapArea"
        anchors.fill: parent
        onClicked: root.transport.toggleControls()
    }
    Item {
        id: bar

        objectName: "playerControlBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: row.implicitHeight + 2 * Units.spacingSmall
        y: root.height - bar.height + (root.transport.controlsVisible ? 0 : bar.height / 4)
        opacity: root.transport.controlsVisible ? 1 : 0
        visible: bar.opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: Units.shortDuration
            }
        }
        Behavior on y {
            NumberAnimation {
                duration: Units.shortDuration
            }
        }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: root.transport.fadeStart
                }
                GradientStop {
                    position: 0.5
                    color: root.transport.fadeMiddle
                }
                GradientStop {
                    position: 1
                    color: root.transport.fadeEnd
                }
            }
        }
        RowLayout {
            id: row

            anchors.fill: parent
            anchors.margins: Units.spacingSmall
            spacing: Units.spacingSmall

            RoundButton {
                objectName: "playerPlayPause"
                enabled: !root.busy
                icon.source: root.transport.playing ? "qrc:/qt/qml/App/player_pause.svg" : "qrc:/qt/qml/App/player_play.svg"
                icon.color: root.transport.foreground
                flat: true
                onClicked: root.transport.togglePlay()
            }
            Label {
                objectName: "playerPosition"
                text: root.transport.positionText
                textFormat: Text.PlainText
                color: root.transport.foreground
                font.pixelSize: Units.fontCaption
            }
            Slider {
                id: slider

                objectName: "playerSeekSlider"
                Layout.fillWidth: true
                from: 0
                to: isFinite(root.transport.maxMs) ? root.transport.maxMs : 1
                enabled: root.transport.canSeek
                M.Material.accent: root.transport.foreground
                onPressedChanged: {
                    if (slider.pressed)
                        root.transport.seekStarted();
                    else
                        root.transport.seekReleased(Math.round(slider.value));
                }
                onMoved: root.transport.seekMoved(Math.round(slider.value))

                // A drag must not lose the link to the player, and the player must not pull the
                // thumb away while it is held.
                Binding on value {
                    when: !slider.pressed
                    value: isFinite(root.transport.valueMs) ? root.transport.valueMs : 0
                    restoreMode: Binding.RestoreNone
                }
            }
            Label {
                objectName: "playerDuration"
                text: root.transport.durationText
                textFormat: Text.PlainText
                color: root.transport.foreground
                font.pixelSize: Units.fontCaption
            }
        }
    }
}
