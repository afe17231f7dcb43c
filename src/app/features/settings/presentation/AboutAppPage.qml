import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The product's name, tagline, version and build number, and its copyright line.
Page {
    id: root

    objectName: "aboutAppPage"

    readonly property AboutPageState pageState: AboutPageState {
        services: AppServices
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface
        ToolButton {
            objectName: "pageBack"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "‹"
            font.pixelSize: Units.fontHeadline
            onClicked: AppNavigator.back()
        }
        Label {
            anchors.centerIn: parent
            text: qsTrId("settings.about")
            font.pixelSize: Units.fontTitle
            font.bold: true
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Units.spacingSmall

        Item {
            Layout.fillHeight: true
            Layout.preferredHeight: 2
        }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 120
            Layout.preferredHeight: 100
            radius: Units.radiusLarge
            color: AppTheme.colors.surface
            border.color: AppTheme.colors.outlineVariant
            clip: true

            Image {
                id: logo

                anchors.fill: parent
                anchors.margins: Units.spacingSmall
                fillMode: Image.PreserveAspectFit
                sourceSize.height: 100
                source: "setup_logo.svg"
            }
            Image {
                anchors.centerIn: parent
                visible: logo.status === Image.Error
                sourceSize.width: 96
                sourceSize.height: 96
                source: "settings_camera.svg"
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Quorvel Nvr"
            font.pixelSize: 36
            font.weight: Font.ExtraBold
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("settings.tagline")
            color: AppTheme.colors.onSurfaceVariant
        }
        Label {
            objectName: "aboutVersion"
            Layout.alignment: Qt.AlignHCenter
            text: root.pageState.buildNumber !== ""
                ? qsTrId("settings.aboutVersion").arg(root.pageState.version).arg(root.pageState.buildNumber)
                : qsTrId("settings.aboutVersionNone")
            textFormat: Text.PlainText
            font.pixelSize: Units.fontCaption
            color: AppTheme.colors.onSurfaceVariant
        }
        Item {
            Layout.fillHeight: true
            Layout.preferredHeight: 3
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.preferredHeight: 1
            color: AppTheme.colors.outlineVariant
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("settings.copyright")
            font.pixelSize: Units.fontCaption
            color: AppTheme.colors.onSurfaceVariant
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Units.spacingLarge
            text: qsTrId("settings.rights")
            font.pixelSize: Units.fontCaption
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
