import QtQuick
import QtQuick.Layouts
import App

// The "Firebase configuration" card: the notification mode, the push token with copy and
// refresh, its registration with the server and the reset of the push configuration.
NotifySection {
    id: root

    required property NotifySettingsState notify
    property bool locked: false

    signal modeRequested
    signal resetRequested

    key: "firebase"
    title: qsTrId("settings.sectionFirebase")

    SettingsRow {
        rowKey: "notifyMode"
        iconSource: "settings_bell_blue.svg"
        titleText: qsTrId("settings.notificationMode")
        subtitle: root.notify.notifyLoading ? qsTrId("settings.loading")
                                            : qsTrId(root.notify.mode === NotifySettingsState.Fcm ? "notifySettings.modeFcm"
                                                                                                  : "notifySettings.modeLocal")
        first: true
        enabled: !root.locked && !root.notify.notifyLoading
        onClicked: root.modeRequested()
    }
    NotifyTokenRow {
        token: root.notify.token
        locked: root.locked
        onCopyRequested: root.notify.copyToken()
        onRefreshRequested: root.notify.refreshToken()
    }
    SettingsRow {
        rowKey: "syncToken"
        iconSource: "settings_cloud_upload.svg"
        titleText: qsTrId("notifySettings.sync")
        subtitle: qsTrId("notifySettings.syncSubtitle")
        enabled: !root.locked
        onClicked: root.notify.syncToken()
    }
    SettingsRow {
        rowKey: "resetFcm"
        iconSource: "settings_delete.svg"
        titleText: qsTrId("notifySettings.reset")
        subtitle: qsTrId("notifySettings.resetSubtitle")
        dangerous: true
        enabled: !root.locked
        onClicked: root.resetRequested()
    }
}
