import QtQuick
import QtQuick.Controls
import App

// A square image with a badge at its bottom left; a tap opens it full screen.
Rectangle {
    id: root

    // The encoded picture its image has just shown.
    signal imageShown(var bytes)

    required property string url
    required property string badge
    required property string missingText

    signal tapped(string url)

    radius: Units.radiusMedium
    color: AppTheme.colors.shadow
    clip: true

    EventAuthedImage {
        anchors.fill: parent
        anchors.margins: Units.spacingHairline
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
    Rectangle {
        visible: root.url !== ""
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingSmall
        width: badgeText.implicitWidth + 2 * Units.spacingSmall
        height: badgeText.implicitHeight + Units.spacingTiny
        radius: height / 2
        color: AppTheme.colors.inverseSurface
        opacity: 0.8

        Label {
            id: badgeText

            anchors.centerIn: parent
            text: root.badge
            font.pixelSize: Units.fontCaption
            color: AppTheme.colors.inverseOnSurface
        }
    }
    TapHandler {
        enabled: root.url !== ""
        onTapped: root.tapped(root.url)
    }
}
