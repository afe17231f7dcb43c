import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The card at the top of the settings list: which server this is, its version and uptime, or why
// they could not be read. A tap reads them again.
Rectangle {
    id: root

    required property bool loading
    required property string version
    required property string uptime
    required property string error

    signal clicked

    objectName: "serverBanner"
    implicitHeight: bannerRow.implicitHeight + 2 * Units.spacingLarge
    radius: ResponsiveLayout.isTablet(root.Window.width) ? Units.radiusXLarge : Units.radiusLarge
    border.color: AppTheme.colors.outlineVariant
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop {
            position: 0
            color: AppTheme.colors.primaryContainer
        }
        GradientStop {
            position: 1
            color: AppTheme.colors.surface
        }
    }

    TapHandler {
        onTapped: root.clicked()
    }

    RowLayout {
        id: bannerRow

        anchors.fill: parent
        anchors.margins: Units.spacingLarge
        spacing: Units.spacingMedium

        Item {
            Layout.preferredWidth: 46
            Layout.maximumWidth: 46
            Layout.preferredHeight: 46

            Image {
                id: logo

                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                sourceSize.width: 46
                sourceSize.height: 46
                source: "setup_logo.svg"
            }
            Image {
                anchors.centerIn: parent
                visible: logo.status === Image.Error
                sourceSize.width: Units.iconLarge
                sourceSize.height: Units.iconLarge
                source: "settings_camera.svg"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingHairline

            Label {
                Layout.fillWidth: true
                text: qsTrId("settings.bannerTitle")
                font.weight: Font.Black
                font.pixelSize: Units.fontTitle
            }
            Label {
                objectName: "bannerVersion"
                Layout.fillWidth: true
                visible: root.error === ""
                text: root.loading ? qsTrId("settings.versionLoading")
                    : root.version.trim() !== "" ? qsTrId("settings.versionValue").arg(root.version.trim())
                    : qsTrId("settings.versionNone")
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
            Label {
                objectName: "bannerUptime"
                Layout.fillWidth: true
                visible: root.error === ""
                text: root.loading ? qsTrId("settings.uptimeLoading")
                    : root.uptime !== "" ? qsTrId("settings.uptimeValue").arg(root.uptime)
                    : qsTrId("settings.uptimeNone")
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
            Label {
                objectName: "bannerError"
                Layout.fillWidth: true
                visible: root.error !== ""
                text: qsTrId("settings.loadFailed").arg(root.error)
                textFormat: Text.PlainText
                font.bold: true
                color: AppTheme.colors.error
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        BusyIndicator {
            visible: root.loading
            running: root.loading
            Layout.preferredWidth: Units.iconMedium
            Layout.preferredHeight: Units.iconMedium
        }
        Image {
            visible: !root.loading
            sourceSize.width: Units.iconMedium
            sourceSize.height: Units.iconMedium
            source: "setup_refresh.svg"
        }
    }
}
