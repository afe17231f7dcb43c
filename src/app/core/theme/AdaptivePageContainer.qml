import QtQuick
import App

// Limits a page body to the maximum width of the window's class (the window's width, not the
// parent's), centres it at the top and adds the standard side padding. Each page sets its own three
// limits (9999: no practical limit). The body goes in as children: with `fill` it gets the whole
// page height; without, the container is as tall as the body needs. With `customPadding` the four
// paddings replace the standard side padding (each is 0 unless set).
Item {
    id: root

    default property alias content: body.data
    property bool fill: false
    property real compactMaxWidth: 760
    property real mediumMaxWidth: 1180
    property real wideMaxWidth: 9999
    property bool customPadding: false
    property real leftPadding
    property real rightPadding
    property real topPadding
    property real bottomPadding

    readonly property real windowWidth: root.Window.width
    readonly property real maxBodyWidth: ResponsiveLayout.maxBodyWidth(root.windowWidth, root.compactMaxWidth,
                                                                       root.mediumMaxWidth, root.wideMaxWidth)
    readonly property real sidePadding: ResponsiveLayout.pageHorizontalPadding(root.windowWidth)
    readonly property real leftInset: root.customPadding ? root.leftPadding : root.sidePadding
    readonly property real rightInset: root.customPadding ? root.rightPadding : root.sidePadding
    readonly property real topInset: root.customPadding ? root.topPadding : 0
    readonly property real bottomInset: root.customPadding ? root.bottomPadding : 0
    readonly property alias body: body

    implicitWidth: body.width + root.leftInset + root.rightInset
    implicitHeight: body.height + root.topInset + root.bottomInset

    Item {
        id: body

        readonly property real available: Math.max(0, root.width - root.leftInset - root.rightInset)

        x: root.leftInset + (body.available - body.width) / 2
        y: root.topInset
        width: Math.min(root.maxBodyWidth, body.available)
        height: root.fill ? Math.max(0, root.height - root.topInset - root.bottomInset) : body.childrenRect.height
    }
}
