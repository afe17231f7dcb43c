import QtQuick
import QtQuick.Controls
import App

// A transient message at the bottom of a page; a newer message replaces the shown one. Messages
// may quote a server, so they are shown as plain text.
Rectangle {
    id: root

    // Set by showError: the message reports a failure and takes the error colours.
    property bool failure: false

    function show(text: string) {
        root.failure = false;
        label.text = text;
        root.opacity = 1;
        hideTimer.restart();
    }
    function showError(text: string) {
        root.show(text);
        root.failure = true;
    }

    implicitHeight: label.implicitHeight + 2 * Units.spacingMedium
    radius: Units.radiusSmall
    color: root.failure ? AppTheme.colors.errorContainer : AppTheme.colors.inverseSurface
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
        color: root.failure ? AppTheme.colors.onErrorContainer : AppTheme.colors.inverseOnSurface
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
