pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The Settings section: the server banner above eight cards of rows, in one column or, from
// 900 wide, two. Rows open sheets here or later pages by name.
Page {
    id: root

    objectName: "settingsPage"

    readonly property SettingsPageState pageState: SettingsPageState {
        services: AppServices
    }
    readonly property NotifySettingsState notify: NotifySettingsState {
        services: AppServices
        settings: root.pageState
    }
    readonly property SettingsActions actions: SettingsActions {
        services: AppServices
        settings: root.pageState
    }
    readonly property int pullDistance: Units.spacingXXLarge + Units.spacingXLarge
    readonly property bool twoColumns: body.width >= 900
    readonly property real sideMargin: root.twoColumns ? 20 : 14
    readonly property real innerWidth: Math.max(0, body.width - 2 * root.sideMargin)
    readonly property real sectionWidth: root.twoColumns
        ? Math.min(root.innerWidth, Math.max(320, (root.innerWidth - 18) / 2)) : root.innerWidth
    readonly property int themeMode: AppTheme.prefs ? AppTheme.prefs.mode : AppTheme.mode
    readonly property int lang: root.pageState.langFromCode(AppLocalizations.controller.locale)

    // The sections are made only in the column that shows them: one column shows the eight in
    // order, two the first, third, ... on the left and the others on the right. The generic
    // sections before and after the two notification cards (fourth and fifth, with rows of their
    // own), by layout.
    ListModel {
        id: beforeAll

        ListElement {
            key: "server"
            title: "settings.sectionServer"
        }

        ListElement {
            key: "language"
            title: "settings.language"
        }

        ListElement {
            key: "theme"
            title: "settings.theme"
        }
    }
    ListModel {
        id: beforeLeft

        ListElement {
            key: "server"
            title: "settings.sectionServer"
        }

        ListElement {
            key: "theme"
            title: "settings.theme"
        }
    }
    ListModel {
        id: beforeRight

        ListElement {
            key: "language"
            title: "settings.language"
        }
    }
    ListModel {
        id: afterAll

        ListElement {
            key: "cache"
            title: "settings.sectionCache"
        }

        ListElement {
            key: "system"
            title: "settings.sectionSystem"
        }

        ListElement {
            key: "about"
            title: "settings.sectionAbout"
        }
    }
    ListModel {
        id: afterLeft

        ListElement {
            key: "system"
            title: "settings.sectionSystem"
        }
    }
    ListModel {
        id: afterRight

        ListElement {
            key: "cache"
            title: "settings.sectionCache"
        }

        ListElement {
            key: "about"
            title: "settings.sectionAbout"
        }
    }
    // Every generic row by section. A row opens the page it names (a stand-in while that page
    // is not in this build) or does what activate() says for its key.
    ListModel {
        id: rowModel

        ListElement {
            section: "server"
            key: "serverAddress"
            title: "settings.serverAddress"
            glyph: "setup_server.svg"
            page: ""
            danger: false
            lead: true
        }

        ListElement {
            section: "server"
            key: "mqtt"
            title: "settings.mqtt"
            glyph: "settings_hub.svg"
            page: ""
            danger: false
            lead: false
        }

        ListElement {
            section: "server"
            key: "exit"
            title: "settings.exit"
            glyph: "settings_logout.svg"
            page: ""
            danger: false
            lead: false
        }

        ListElement {
            section: "language"
            key: "language"
            title: "settings.language"
            glyph: "setup_globe.svg"
            page: ""
            danger: false
            lead: true
        }

        ListElement {
            section: "theme"
            key: "theme"
            title: "settings.themeSettings"
            glyph: "settings_palette.svg"
            page: ""
            danger: false
            lead: true
        }

        ListElement {
            section: "cache"
            key: "cache"
            title: "settings.cleanCache"
            glyph: "settings_sweep.svg"
            page: ""
            danger: true
            lead: true
        }

        ListElement {
            section: "system"
            key: "status"
            title: "settings.systemStatus"
            glyph: "settings_monitor.svg"
            page: "SystemPage"
            danger: false
            lead: true
        }

        ListElement {
            section: "system"
            key: "logs"
            title: "settings.viewLogs"
            glyph: "settings_article.svg"
            page: "LogsPage"
            danger: false
            lead: false
        }

        ListElement {
            section: "system"
            key: "faces"
            title: "settings.faces"
            glyph: "settings_face.svg"
            page: "FaceLibraryPage"
            danger: false
            lead: false
        }

        ListElement {
            section: "system"
            key: "classification"
            title: "settings.classification"
            glyph: "settings_sparkle.svg"
            page: "ClassificationManagerPage"
            danger: false
            lead: false
        }

        ListElement {
            section: "system"
            key: "localModels"
            title: "settings.localModels"
            glyph: "settings_psychology.svg"
            page: "LocalAiModelManagerPage"
            danger: false
            lead: false
        }

        ListElement {
            section: "about"
            key: "about"
            title: "settings.aboutSoftware"
            glyph: "settings_info.svg"
            page: "AboutAppPage"
            danger: false
            lead: true
        }

        ListElement {
            section: "about"
            key: "restart"
            title: "settings.restart"
            glyph: "settings_restart.svg"
            page: ""
            danger: true
            lead: false
        }
    }

    function activate(key: string, page: string, title: string) {
        if (root.pageState.restartBlocking)
            return;
        if (key === "language")
            languageSheet.openWith(root.lang);
        else if (key === "theme")
            themeSheet.openNow();
        else if (key === "exit")
            actionLayer.confirmLogout();
        else if (key === "cache")
            actionLayer.confirmClearCache();
        else if (key === "restart")
            actionLayer.confirmRestart();
        else if (key === "logs")
            AppNavigator.open("LogsPage", {
                "settings": root.pageState
            });
        else if (key === "serverAddress")
            editors.openServer();
        else if (key === "mqtt")
            editors.openMqtt();
        else if (page !== "" && root.pageState.pageExists(page))
            AppNavigator.open(page, {});
        else
            AppNavigator.open("SettingsPendingPage", { pageTitle: qsTrId(title) });
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface
        Label {
            objectName: "settingsTitle"
            anchors.centerIn: parent
            text: qsTrId("settings.title")
            font.pixelSize: Units.fontTitle
            font.bold: true
        }
        BusyIndicator {
            id: refreshSpinner

            objectName: "settingsRefreshing"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: parent.height - Units.spacingSmall
            width: height
            visible: running
            running: false
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: root.pageState.status === SettingsPageState.Loading
        running: visible
    }
    Label {
        anchors.centerIn: parent
        width: parent.width - 2 * Units.spacingLarge
        horizontalAlignment: Text.AlignHCenter
        visible: root.pageState.status === SettingsPageState.Failed
        text: qsTrId("settings.loadFailed").arg(root.pageState.configError)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    AdaptivePageContainer {
        id: container

        anchors.fill: parent
        visible: root.pageState.status === SettingsPageState.Ready
        compactMaxWidth: 760
        mediumMaxWidth: 1240
        wideMaxWidth: 9999
        fill: true

        Flickable {
            id: body

            objectName: "settingsList"
            anchors.fill: parent
            contentWidth: width
            contentHeight: content.implicitHeight + 14 + 24
            boundsBehavior: Flickable.DragOverBounds
            // While the server restarts nothing here reacts, scrolling included.
            enabled: !root.pageState.restartBlocking
            interactive: !root.pageState.restartBlocking
            clip: true

            onDragEnded: {
                if (body.contentY < -root.pullDistance && root.pageState.refresh()) {
                    refreshSpinner.running = true;
                    root.actions.loadCacheSize(true);
                    root.notify.load();
                }
            }

            ColumnLayout {
                id: content

                x: root.sideMargin
                y: 14
                width: root.innerWidth
                spacing: 18

                ServerBanner {
                    Layout.fillWidth: true
                    loading: root.pageState.bannerLoading
                    version: root.pageState.serverVersion
                    uptime: root.pageState.uptimeText
                    error: root.pageState.bannerError
                    onClicked: {
                        if (!root.pageState.restartBlocking)
                            root.pageState.loadBanner(false);
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 18

                    Repeater {
                        model: root.twoColumns ? 2 : 1

                        ColumnLayout {
                            id: column

                            required property int index

                            objectName: "settingsColumn"
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: root.sectionWidth
                            spacing: 18

                            Repeater {
                                model: !root.twoColumns ? beforeAll : column.index === 0 ? beforeLeft : beforeRight

                                SettingsSection {
                                    Layout.fillWidth: true
                                    rows: rowModel
                                    locked: root.pageState.restartBlocking
                                    rules: rowRules
                                    onActivated: (key, page, title) => root.activate(key, page, title)
                                }
                            }
                            Repeater {
                                model: !root.twoColumns || column.index === 1 ? 1 : 0

                                FirebaseCard {
                                    Layout.fillWidth: true
                                    notify: root.notify
                                    locked: root.pageState.restartBlocking
                                    onModeRequested: {
                                        if (!root.pageState.restartBlocking)
                                            modeSheet.openWith(root.notify.mode);
                                    }
                                    onResetRequested: {
                                        if (!root.pageState.restartBlocking)
                                            resetConfirm.open();
                                    }
                                }
                            }
                            Repeater {
                                model: !root.twoColumns || column.index === 0 ? 1 : 0

                                LocalNotifyCard {
                                    Layout.fillWidth: true
                                    notify: root.notify
                                    locked: root.pageState.restartBlocking
                                    onIntervalRequested: {
                                        if (!root.pageState.restartBlocking)
                                            intervalSheet.openWith(root.notify.intervalSec);
                                    }
                                }
                            }
                            Repeater {
                                model: !root.twoColumns ? afterAll : column.index === 0 ? afterLeft : afterRight

                                SettingsSection {
                                    Layout.fillWidth: true
                                    rows: rowModel
                                    locked: root.pageState.restartBlocking
                                    rules: rowRules
                                    onActivated: (key, page, title) => root.activate(key, page, title)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Connections {
        target: root.pageState
        function onRefreshFinished() {
            refreshSpinner.running = false;
        }
    }
    // Another page over this one ends the restart's countdown: its block belongs to this screen.
    Connections {
        target: AppNavigator

        function onTopChanged() {
            if (AppNavigator.isCovered(root))
                root.actions.endCountdown();
        }
    }
    SettingsActionLayer {
        id: actionLayer

        actions: root.actions
    }
    SettingsRowRules {
        id: rowRules

        pageState: root.pageState
        actions: root.actions
        lang: root.lang
        themeMode: root.themeMode
        languageLabels: languageSheet.labels
        themeLabels: themeSheet.modeLabels
    }
    LanguageSheet {
        id: languageSheet

        onChosen: lang => AppLocalizations.controller.setLocale(root.pageState.localeNameOf(lang))
    }
    ThemeSheet {
        id: themeSheet
    }
    NotifyModeSheet {
        id: modeSheet

        onChosen: mode => root.notify.saveMode(mode)
    }
    NotifyIntervalSheet {
        id: intervalSheet

        choices: root.notify.intervalChoices
        onPicked: seconds => root.notify.setIntervalSec(seconds)
    }
    ConfirmDialog {
        id: resetConfirm

        objectName: "resetFcmConfirm"
        parent: Overlay.overlay
        title: qsTrId("notifySettings.resetTitle")
        text: qsTrId("notifySettings.resetBody")
        confirmText: qsTrId("notifySettings.resetConfirm")
        cancelText: qsTrId("settings.cancel")
        onConfirmed: root.notify.resetFirebase()
    }
    Connections {
        target: root.notify

        function onMessage(text: string) {
            actionLayer.showMessage(text);
        }
        function onFailure(text: string) {
            actionLayer.showError(text);
        }
    }
    SettingsEditors {
        id: editors

        anchors.fill: parent
        pageState: root.pageState
    }
}
