import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import App

// Play/pause, position, seek slider and length over a dark fade, so the white content stays
// legible on any picture. Slider values reach the actions as whole milliseconds.
Item {
    id: root

    required property bool playing
    required property string positionText
    required property string durationText
    required property bool canSeek
    required property real maxMs
    required property real valueMs
    required property color fadeStart
    required property color fadeMiddle
    required property color fadeEnd
    required property color foreground

    signal togglePlay
    signal seekStart
    signal seekChanged(int ms)
    signal seekEnd(int ms)

    implicitHeight: row.implicitHeight + 2 * Units.spacingSmall

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop {
                position: 0
                color: root.fadeStart
            }
            GradientStop {
                position: 0.5
                color: root.fadeMiddle
            }
            GradientStop {
                position: 1
                color: root.fadeEnd
            }
        }
    }
    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: Units.spacingSmall
        spacing: Units.spacingSmall

        RoundButton {
            objectName: "playPauseButton"
            icon.source: root.playing ? "qrc:/qt/qml/App/reviewdetail_pause.svg" : "qrc:/qt/qml/App/reviewdetail_play.svg"
            icon.color: root.foreground
            flat: true
            onClicked: root.togglePlay()
        }
        Label {
            objectName: "positionText"
            text: root.positionText
            color: root.foreground
            font.pixelSize: Units.fontCaption
        }
        Slider {
            id: slider

            objectName: "seekSlider"
            Layout.fillWidth: true
            from: 0
            to: isFinite(root.maxMs) ? root.maxMs : 1
            value: isFinite(root.valueMs) ? root.valueMs : 0
            enabled: root.canSeek
            Material.accent: root.foreground
            onPressedChanged: {
                if (slider.pressed)
                    root.seekStart();
                else
                    root.seekEnd(Math.round(slider.value));
            }
            onMoved: root.seekChanged(Math.round(slider.value))
        }
        Label {
            objectName: "durationText"
            text: root.durationText
            color: root.foreground
            font.pixelSize: Units.fontCaption
        }
    }
}
