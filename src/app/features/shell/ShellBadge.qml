import QtQuick
import QtQuick.Controls
import App

// A section's count as a small pill; nothing while the text is empty.
Rectangle {
    id: root

    property string text

    objectName: "sectionBadge"
    visible: root.text !== ""
    height: count.implicitHeight + Units.spacingHairline
    width: Math.max(root.height, count.implicitWidth + Units.spacingSmall)
    radius: root.height / 2
    color: AppTheme.colors.primary

    Label {
        id: count

        objectName: "sectionBadgeText"
        anchors.centerIn: parent
        text: root.text
        color: AppTheme.colors.onPrimary
        font.pixelSize: Units.fontMinimum + Units.spacingHairline
    }
}
