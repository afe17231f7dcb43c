import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A modal sheet that rises from the bottom edge, with an optional title; the content goes into
// its column. Every sheet of the app is one of these. As tall as its content, or, with an
// openFraction, a share of the window the user can resize by its handle between minFraction and
// maxFraction; dragging it well below the least share puts it away. What goes into `footer` (a
// form's result and actions) stays in view under the scrolling content. It opens scrolled to the top.
Drawer {
    id: root

    property string title: ""
    default property alias content: column.data
    property alias footer: footerColumn.data
    property real openFraction: 0
    property real minFraction: openFraction
    property real maxFraction: openFraction
    // The share of the window's height it takes now.
    property real fraction: openFraction
    readonly property bool resizable: openFraction > 0
    readonly property real windowHeight: parent ? parent.height : 0

    edge: Qt.BottomEdge
    modal: true
    // The handle resizes a resizable sheet and puts it away; the drawer's own drag would move it.
    interactive: !resizable
    width: parent ? parent.width : 0
    height: resizable ? windowHeight * fraction : Math.min(flick.contentHeight + footerColumn.height + 2 * Units.spacingLarge, windowHeight * 0.9)
    topPadding: resizable ? 0 : Units.spacingLarge
    bottomPadding: Units.spacingLarge

    onAboutToShow: {
        fraction = openFraction;
        flick.contentY = 0;
    }

    background: Rectangle {
        color: AppTheme.colors.surfaceContainerLow
        radius: Units.radiusLarge
    }

    Item {
        id: handle

        objectName: "sheetHandle"
        visible: root.resizable
        width: parent.width
        height: visible ? Units.spacingLarge + 8 : 0

        Rectangle {
            anchors.centerIn: parent
            width: 36
            height: 4
            radius: 2
            color: AppTheme.colors.outlineVariant
        }

        DragHandler {
            id: resizer

            property real startFraction: 0
            // Where the pointer would put the sheet, before the limits.
            property real wanted: 0

            target: null
            xAxis.enabled: false
            onActiveChanged: {
                if (active) {
                    startFraction = root.fraction;
                    wanted = startFraction;
                } else if (wanted < root.minFraction - 0.15) {
                    root.close();
                }
            }
            onActiveTranslationChanged: {
                if (!active || root.windowHeight <= 0)
                    return;
                wanted = startFraction - activeTranslation.y / root.windowHeight;
                root.fraction = Math.max(root.minFraction, Math.min(root.maxFraction, wanted));
            }
        }
    }

    Flickable {
        id: flick

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: footerColumn.top
        anchors.topMargin: handle.height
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

    ColumnLayout {
        id: footerColumn

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight
        spacing: Units.spacingSmall
    }
}
