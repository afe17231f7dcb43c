import QtQuick
import QtQuick.Controls
import App

// The main screen once connected: the sections the features register, behind a sidebar from 700
// wide on, a bottom bar below. Notifications start after its first frame and stop when it goes.
Page {
    id: root

    readonly property HomeShellState pageState: HomeShellState {
        services: AppServices
        windowWidth: root.Window.width
    }
    readonly property NotificationController notifications: NotificationController {
        services: AppServices
        localizations: AppLocalizations
    }

    FrameSwapWatch {
        window: root.Window.window
        enabled: !root.notifications.started
        onSwapped: root.notifications.start()
    }

    // A logout ends the shell, whichever page started it: the page itself may have been made anew
    // for the other layout while the account was leaving.
    Connections {
        target: AppServices

        function onServerChanged(change: int) {
            if (change === AppServices.Logout)
                AppNavigator.reset("ServerSetupPage", {});
        }
    }

    // Qt 6.4's Loader cannot make bound components (ComponentBehavior: Bound), and without the
    // pragma neither qmllint nor the compiler reach the page's id from inside a component.
    Component {
        id: wideLayout

        ShellWideLayout {
            pageState: root.pageState // qmllint disable unqualified compiler
        }
    }
    Component {
        id: narrowLayout

        ShellNarrowLayout {
            pageState: root.pageState // qmllint disable unqualified compiler
        }
    }

    // The layout is made anew when the window crosses 700, and the selected page with it.
    Loader {
        anchors.fill: parent
        sourceComponent: root.pageState.layout === HomeShellState.Wide ? wideLayout : narrowLayout
    }
}
