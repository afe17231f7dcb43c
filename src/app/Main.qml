import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import App

// The root view: themes from the stored seed colour and mode, the chosen language, the window
// title, and the splash as the first screen of the navigation stack.
ApplicationWindow {
    id: root

    readonly property ThemePrefsNotifier themePrefs: AppServices.themePrefs
    readonly property LocaleController localeController: AppServices.localeController

    width: 1180
    height: 760
    visible: true
    title: "Quorvel Nvr"

    M.Material.theme: AppTheme.materialTheme
    M.Material.primary: AppTheme.materialPrimary
    M.Material.accent: AppTheme.materialAccent
    M.Material.background: AppTheme.materialBackground
    M.Material.foreground: AppTheme.materialForeground
    // Texts keep the case they were written in, also on the controls of Qt's own dialogs (the file
    // dialogs), which the style's overrides do not reach and Material writes in capitals.
    font.capitalization: Font.MixedCase

    Behavior on color {
        ColorAnimation {
            duration: 200
        }
    }

    // Texts read in C++ use the engine's texts, which follow the language the services store.
    Binding {
        target: AppServices
        property: "localizations"
        value: AppLocalizations
    }
    // C++ that opens a page by name (a clicked desktop notification) goes through the navigator.
    Binding {
        target: AppServices
        property: "navigator"
        value: AppNavigator
    }
    Binding {
        target: AppTheme
        property: "prefs"
        value: root.themePrefs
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

    // Esc, Alt+Left and the mouse's Back button: the top sheet or dialog first, then the page.
    BackNavigation {
        window: root
        canGoBack: AppNavigator.depth > 1
        onBackRequested: AppNavigator.back()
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
