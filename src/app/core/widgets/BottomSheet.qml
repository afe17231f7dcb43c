import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A modal sheet that rises from the bottom edge, with an optional title; the content goes into
// its column. Every sheet of the app is one of these.
Drawer {
    id: root

    property string title: ""
    default property alias content: column.data

    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 0
    height: Math.min(flick.contentHeight + 2 * Units.spacingLarge, parent ? parent.height * 0.9 : 0)
    topPadding: Units.spacingLarge
    bottomPadding: Units.spacingLarge

    background: Rectangle {
        color: AppTheme.colors.surfaceContainerLow
        radius: Units.radiusLarge
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column

            width: flick.width
            spacing: Units.spacingSmall

            Label {
                objectName: "sheetTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Units.spacingLarge
                Layout.rightMargin: Units.spacingLarge
                visible: root.title.length > 0
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: Units.fontTitle
                elide: Text.ElideRight
            }
        }
    }
}
