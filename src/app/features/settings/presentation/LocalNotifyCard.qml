import QtQuick
import QtQuick.Layouts
import App

// The "Local notifications (foreground polling)" card: the poller's switches and interval, the
// permission and a test notification. The switch turns only in local mode; the kinds and the
// interval only while the local notifications are on.
NotifySection {
    id: root

    required property NotifySettingsState notify
    property bool locked: false
    readonly property bool kindsEnabled: !root.locked && root.notify.enabled

    signal intervalRequested

    key: "local"
    title: qsTrId("settings.sectionLocal")

    NotifySwitchRow {
        rowKey: "localEnable"
        iconSource: "settings_bell_active.svg"
        titleText: qsTrId("settings.enableLocal")
        subtitle: root.notify.mode === NotifySettingsState.Local ? qsTrId("notifySettings.enableLocalSubtitle")
                : root.notify.pushUnavailable ? qsTrId("notifySettings.enableStandInSubtitle")
                : qsTrId("notifySettings.enableFcmSubtitle")
        on: root.notify.enabled
        first: true
        enabled: !root.locked && root.notify.mode === NotifySettingsState.Local
        onToggled: on => root.notify.setEnabled(on)
    }
    NotifySwitchRow {
        rowKey: "events"
        iconSource: "settings_event_note.svg"
        titleText: qsTrId("notifySettings.events")
        on: root.notify.events
        enabled: root.kindsEnabled
        onToggled: on => root.notify.setEvents(on)
    }
    NotifySwitchRow {
        rowKey: "alerts"
        iconSource: "settings_warning.svg"
        titleText: qsTrId("notifySettings.alerts")
        on: root.notify.alerts
        enabled: root.kindsEnabled
        onToggled: on => root.notify.setAlerts(on)
    }
    NotifySwitchRow {
        rowKey: "detections"
        iconSource: "settings_focus.svg"
        titleText: qsTrId("notifySettings.detections")
        on: root.notify.detections
        enabled: root.kindsEnabled
        onToggled: on => root.notify.setDetections(on)
    }
    SettingsRow {
        rowKey: "interval"
        iconSource: "settings_timer.svg"
        titleText: qsTrId("notifySettings.interval")
        subtitle: qsTrId("notifySettings.intervalSubtitle").arg(root.notify.intervalSec)
        enabled: root.kindsEnabled
        onClicked: root.intervalRequested()
    }
    SettingsRow {
        rowKey: "permission"
        iconSource: "settings_shield.svg"
        titleText: qsTrId("notifySettings.permission")
        subtitle: qsTrId("notifySettings.permissionSubtitle")
        enabled: !root.locked
        onClicked: root.notify.requestPermission()
    }
    SettingsRow {
        rowKey: "testNotify"
        iconSource: "settings_bug.svg"
        titleText: qsTrId("notifySettings.test")
        subtitle: qsTrId("notifySettings.testSubtitle")
        enabled: !root.locked
        onClicked: root.notify.sendTest()
    }
}
