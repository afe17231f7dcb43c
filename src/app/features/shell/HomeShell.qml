import QtQuick
import QtQuick.Controls
import App

// The main screen once connected: five sections behind a sidebar from 700 wide on, a bottom bar
// below. Notifications start after its first frame and stop when it goes.
Page {
    id: root

    readonly property HomeShellState pageState: HomeShellState {
        services: AppServices
        localizations: AppLocalizations
    }
    readonly property NotificationController notifications: NotificationController {
        services: AppServices
    }
    readonly property bool wide: ResponsiveLayout.isTablet(root.Window.width)

    // The layout is made anew when the window crosses 700, and the selected page with it.
    function loadLayout() {
        layout.setSource(root.wide ? "ShellWideLayout.qml" : "ShellNarrowLayout.qml", {
            pageState: root.pageState
        });
    }

    onWideChanged: root.loadLayout()
    Component.onCompleted: root.loadLayout()

    Connections {
        target: root.Window.window
        enabled: !root.notifications.started

        function onFrameSwapped() {
            root.notifications.start();
        }
    }

    Loader {
        id: layout

        anchors.fill: parent
    }
}
