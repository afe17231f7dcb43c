import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The dialogs and messages of the settings screen's longer actions: restart with its blocking
// countdown over the whole window, the export cache clean-up, and logout.
Item {
    id: root

    required property SettingsActions actions

    function confirmRestart() {
        if (!root.actions.restarting && !root.actions.restartBlocking)
            restartConfirm.open();
    }
    function confirmClearCache() {
        if (!root.actions.clearingCache)
            cacheConfirm.open();
    }
    function confirmLogout() {
        logoutConfirm.open();
    }
    function showMessage(text: string) {
        snack.show(text);
    }
    function showError(text: string) {
        snack.showError(text);
    }

    ConfirmDialog {
        id: restartConfirm

        objectName: "restartConfirm"
        parent: Overlay.overlay
        title: qsTrId("settingsActions.restart.confirmTitle")
        text: ""
        confirmText: qsTrId("settingsActions.restart.confirm")
        cancelText: qsTrId("cancel")
        onConfirmed: root.actions.restart()
    }
    ConfirmDialog {
        id: cacheConfirm

        objectName: "cacheConfirm"
        parent: Overlay.overlay
        title: qsTrId("settingsActions.cacheClean.title")
        text: qsTrId("settingsActions.cacheClean.body").arg(root.actions.cacheText)
        confirmText: qsTrId("settingsActions.cacheClean.confirm")
        cancelText: qsTrId("cancel")
        onConfirmed: root.actions.clearCache()
    }
    ConfirmDialog {
        id: logoutConfirm

        objectName: "logoutConfirm"
        parent: Overlay.overlay
        title: qsTrId("settingsActions.logout.title")
        text: qsTrId("settingsActions.logout.body")
        confirmText: qsTrId("settingsActions.logout.confirm")
        cancelText: qsTrId("cancel")
        onConfirmed: root.actions.logout()
    }

    // While the server restarts the whole window waits: no tap, key or back action passes.
    Popup {
        id: countdown

        objectName: "restartCountdown"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 2 * Units.spacingLarge : 0, Units.dialogWidth)
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: root.actions.restartBlocking
        padding: Units.spacingLarge

        Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, 0.42)
        }
        background: Rectangle {
            radius: Units.radiusLarge
            color: AppTheme.colors.surface
        }

        ColumnLayout {
            width: parent.width
            spacing: Units.spacingMedium

            BusyIndicator {
                objectName: "restartSpinner"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: Units.spacingXXLarge
                implicitHeight: Units.spacingXXLarge
                running: true
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("settingsActions.restart.title")
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "restartCountdownText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("settingsActions.restart.wait").arg(root.actions.restartRemaining)
                wrapMode: Text.Wrap
            }
        }
    }

    Popup {
        id: logoutProgress

        objectName: "logoutProgress"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: root.actions.loggingOut
        padding: Units.spacingLarge
        height: Units.spacingXXLarge + Units.spacingXLarge

        background: Rectangle {
            radius: Units.radiusLarge
            color: AppTheme.colors.surface
        }

        RowLayout {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.spacingMedium

            BusyIndicator {
                implicitWidth: Units.spacingXXLarge
                implicitHeight: Units.spacingXXLarge
                running: true
            }
            Label {
                text: qsTrId("settingsActions.logout.progress")
            }
        }
    }

    SnackBar {
        id: snack

        objectName: "settingsSnack"
        parent: Overlay.overlay
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        anchors.margins: Units.spacingLarge
        width: Math.min(parent ? parent.width - 2 * Units.spacingLarge : 0, Units.dialogWidth)
        z: 1
    }

    Connections {
        target: root.actions

        function onRestartFailed(reason: string, timedOutSec: int) {
            snack.showError(qsTrId("settingsActions.restart.failed").arg(timedOutSec > 0 ? qsTrId("settingsActions.restart.noAnswer").arg(timedOutSec)
                                                                             : reason));
        }
        function onClearFailed(reason: string) {
            snack.showError(qsTrId("settingsActions.cacheClean.failed").arg(reason));
        }
    }
}
