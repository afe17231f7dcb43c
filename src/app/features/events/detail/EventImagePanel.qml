import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A titled card around a 16:9 image; a tap opens it full screen.
Rectangle {
    id: root

    // The encoded picture its image has just shown.
    signal imageShown(var bytes)

    required property string title
    required property string url
    required property string missingText

    signal tapped(string url)

    implicitHeight: column.implicitHeight + 2 * Units.spacingMedium
    radius: Units.radiusLarge
    color: AppTheme.colors.surfaceContainerLow
    border.color: AppTheme.colors.outlineVariant

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: Units.spacingMedium
        spacing: Units.spacingSmall

        RowLayout {
            spacing: Units.spacingSmall

            Image {
                source: "qrc:/qt/qml/App/event_photo.svg"
                sourceSize.width: Units.iconSmall
                sourceSize.height: Units.iconSmall
            }
            Label {
                text: root.title
                font.bold: true
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: width * 9 / 16
            radius: Units.radiusMedium
            color: AppTheme.colors.shadow
            clip: true

            EventAuthedImage {
                objectName: "panelImage"
                anchors.fill: parent
                url: root.url
                onShown: bytes => root.imageShown(bytes)
                visible: root.url !== ""
            }
            Label {
                anchors.centerIn: parent
                visible: root.url === ""
                text: root.missingText
                color: AppTheme.colors.outlineVariant
            }
            TapHandler {
                enabled: root.url !== ""
                onTapped: root.tapped(root.url)
            }
        }
    }
}
