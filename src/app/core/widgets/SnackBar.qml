import QtQuick
import QtQuick.Controls
import App

// A transient message at the bottom of a page; a newer message replaces the shown one. Messages
// may quote a server, so they are shown as plain text.
Rectangle {
    id: root

    function show(text: string) {
        label.text = text;
        root.opacity = 1;
        hideTimer.restart();
    }

    implicitHeight: label.implicitHeight + 2 * Units.spacingMedium
    radius: Units.radiusSmall
    color: AppTheme.colors.inverseSurface
    opacity: 0
    visible: opacity > 0

    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }

    Label {
        id: label

        objectName: "snackText"
        anchors.fill: parent
        anchors.margins: Units.spacingMedium
        color: AppTheme.colors.inverseOnSurface
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
    Timer {
        id: hideTimer

        interval: 4000
        onTriggered: root.opacity = 0
    }
}
