import QtQml
import App

// What each row of the settings screen shows and whether it reacts, by the row's key. Later rows
// add their cases here.
QtObject {
    id: rules

    required property SettingsPageState pageState
    required property SettingsActions actions
    required property int lang
    required property int themeMode
    required property list<string> languageLabels
    required property list<string> themeLabels

    function subtitleOf(key: string): string {
        switch (key) {
        case "serverAddress":
            return rules.pageState.displayAddress !== "" ? rules.pageState.displayAddress
                                                        : qsTrId("settings.notConfigured");
        case "mqtt":
            return qsTrId("settings.mqttSubtitle").arg(rules.pageState.mqttHost !== "" ? rules.pageState.mqttHost
                                                                                        : qsTrId("settings.followServer"))
                .arg(rules.pageState.mqttPort).arg(rules.pageState.mqttPrefix);
        case "exit":
            return qsTrId("settings.exitSubtitle");
        case "language":
            return qsTrId(rules.languageLabels[rules.lang]);
        case "theme":
            return qsTrId(rules.themeLabels[rules.themeMode]);
        case "cache":
            return qsTrId("settings.exportCache");
        case "status":
            return qsTrId("settings.systemStatusSubtitle");
        case "logs":
            return "Frigate / Nginx / go2rtc";
        case "faces":
            return qsTrId("settings.facesSubtitle");
        case "classification":
            return qsTrId("settings.classificationSubtitle");
        case "localModels":
            return qsTrId("settings.localModelsSubtitle");
        case "about":
            return qsTrId("settings.aboutSoftwareSubtitle");
        case "restart":
            return qsTrId("settings.restartSubtitle");
        }
        return "";
    }
    function rowVisible(key: string): bool {
        return key !== "classification" || rules.pageState.classificationSupported;
    }
    // Rows with a running action (cache clean-up, restart) answer here.
    function rowEnabled(key: string): bool {
        if (key === "cache")
            return !rules.actions.clearingCache;
        if (key === "restart")
            return !rules.actions.restarting;
        return key !== "";
    }
    function rowBusy(key: string): bool {
        if (key === "cache")
            return rules.actions.clearingCache;
        if (key === "restart")
            return rules.actions.restarting;
        return false;
    }
    // A short text before the chevron: the export cache's size.
    function trailingOf(key: string): string {
        if (key !== "cache")
            return "";
        return rules.actions.cacheText;
    }
}
