import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The push token row: the token (two lines at most) with copy and refresh buttons; the row itself
// does nothing when tapped.
Control {
    id: root

    property string token: ""
    property bool locked: false

    signal copyRequested
    signal refreshRequested

    objectName: "settingsRow_fcmToken"
    Layout.fillWidth: true
    padding: Units.spacingMedium

    contentItem: RowLayout {
        spacing: Units.spacingMedium

        Rectangle {
            Layout.preferredWidth: Units.iconLarge + Units.spacingSmall
            Layout.preferredHeight: Units.iconLarge + Units.spacingSmall
            radius: Units.radiusMedium
            color: AppTheme.colors.primaryContainer

            Image {
                anchors.centerIn: parent
                sourceSize.width: Units.iconMedium
                sourceSize.height: Units.iconMedium
                source: "settings_key.svg"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingHairline

            Label {
                Layout.fillWidth: true
                text: qsTrId("notifySettings.token")
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                text: root.token !== "" ? root.token : qsTrId("settings.tokenNotFetched")
                textFormat: Text.PlainText
                font.pixelSize: Units.fontCaption
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.WrapAnywhere
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }
        ToolButton {
            objectName: "tokenCopy"
            enabled: !root.locked && root.token !== ""
            icon.source: "settings_copy.svg"
            ToolTip.visible: hovered
            ToolTip.text: qsTrId("notifySettings.copy")
            onClicked: root.copyRequested()
        }
        ToolButton {
            objectName: "tokenRefresh"
            enabled: !root.locked
            icon.source: "settings_refresh.svg"
            ToolTip.visible: hovered
            ToolTip.text: qsTrId("notifySettings.refresh")
            onClicked: root.refreshRequested()
        }
    }

    background: Item {
        Rectangle {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Units.spacingMedium
            anchors.rightMargin: Units.spacingMedium
            height: 1
            color: AppTheme.colors.outlineVariant
        }
    }
}
