pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The notification mode: nothing is stored until "Save", which hands the chosen mode to the
// screen (saving the mode already set stores it again and applies it again).
BottomSheet {
    id: root

    // NotifySettingsState.Mode: the saved one and the one the radio rows show.
    property int saved: NotifySettingsState.Local
    property int pending: NotifySettingsState.Local
    readonly property list<string> labels: ["notifySettings.modeLocal", "notifySettings.modeFcm"]

    signal chosen(int mode)

    function openWith(current: int) {
        root.saved = current;
        root.pending = current;
        root.open();
    }

    // A radio row with a bold title and a wrapped hint. The text keeps the style's indicator at the
    // row's end; the two lines stop short of it.
    component ModeChoice: RadioDelegate {
        id: choice

        property string hint

        Layout.fillWidth: true
        contentItem: ColumnLayout {
            spacing: Units.spacingHairline

            Label {
                objectName: "modeTitle"
                Layout.fillWidth: true
                Layout.rightMargin: choice.indicator.width + choice.spacing
                text: choice.text
                textFormat: Text.PlainText
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "modeHint"
                Layout.fillWidth: true
                Layout.rightMargin: choice.indicator.width + choice.spacing
                text: choice.hint
                textFormat: Text.PlainText
                font.pixelSize: Units.fontCaption
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    }

    objectName: "notifyModeSheet"
    openFraction: 0.52
    minFraction: 0.4
    maxFraction: 0.85

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge

        Label {
            Layout.fillWidth: true
            text: qsTrId("settings.notificationMode")
            textFormat: Text.PlainText
            font.pixelSize: Units.fontTitle
            font.bold: true
            elide: Text.ElideRight
        }
        Label {
            objectName: "notifyModeCurrent"
            text: qsTrId("settings.current").arg(qsTrId(root.labels[root.saved]))
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurfaceVariant
        }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        implicitHeight: choices.implicitHeight
        radius: Units.radiusLarge
        color: AppTheme.colors.surface
        border.color: AppTheme.colors.outlineVariant
        clip: true

        ColumnLayout {
            id: choices

            width: parent.width
            spacing: 0

            ModeChoice {
                objectName: "notifyMode_0"
                checked: root.pending === NotifySettingsState.Local
                text: qsTrId("notifySettings.modeLocal")
                hint: qsTrId("notifySettings.radioLocalHint")
                onClicked: root.pending = NotifySettingsState.Local
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Qt.rgba(AppTheme.colors.outlineVariant.r, AppTheme.colors.outlineVariant.g, AppTheme.colors.outlineVariant.b, 0.35)
            }
            ModeChoice {
                objectName: "notifyMode_1"
                checked: root.pending === NotifySettingsState.Fcm
                text: qsTrId("notifySettings.radioFcm")
                hint: qsTrId("notifySettings.radioFcmHint")
                onClicked: root.pending = NotifySettingsState.Fcm
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        spacing: Units.spacingMedium

        Button {
            objectName: "notifyModeCancel"
            Layout.fillWidth: true
            text: qsTrId("settings.cancel")
            onClicked: root.close()
        }
        Button {
            objectName: "notifyModeSave"
            Layout.fillWidth: true
            highlighted: true
            text: qsTrId("settings.save")
            onClicked: {
                root.close();
                root.chosen(root.pending);
            }
        }
    }
}
