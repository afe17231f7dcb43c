import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import App

// The root view: themes from the stored seed colour and mode, the chosen language, the window
// title, and the splash as the first screen of the navigation stack.
ApplicationWindow {
    id: root

    readonly property ThemePrefsNotifier themePrefs: ThemePrefsNotifier {}
    readonly property LocaleController localeController: AppLocalizations.controller

    width: 1180
    height: 760
    visible: true
    title: "Quorvel Nvr"

    Material.theme: AppTheme.materialTheme
    Material.primary: AppTheme.materialPrimary
    Material.accent: AppTheme.materialAccent
    Material.background: AppTheme.materialBackground
    Material.foreground: AppTheme.materialForeground

    Behavior on color {
        ColorAnimation {
            duration: 200
        }
    }

    Binding {
        target: AppTheme
        property: "mode"
        value: root.themePrefs.mode
    }
    Binding {
        target: AppTheme
        property: "seedColor"
        value: root.themePrefs.seedColor
    }

    StackView {
        id: stack

        objectName: "rootStack"
        anchors.fill: parent
        initialItem: SplashPage {}
        // Qt 6.4's compiler does not match a StackView against a QML singleton's StackView property.
        // qmllint disable compiler
        Component.onCompleted: AppNavigator.stack = stack
        // qmllint enable compiler
    }
}
