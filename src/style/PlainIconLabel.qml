import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T

// A button's icon and text laid out as the stock icon label does, with the text always plain:
// names from the server or the user may hold markup, and rich text must never render it.
Item {
    id: root

    required property T.AbstractButton control
    property int alignment: Qt.AlignCenter
    property color color

    readonly property bool showIcon: root.control.display !== T.AbstractButton.TextOnly
        && (root.control.icon.name !== "" || String(root.control.icon.source) !== "")
    readonly property bool showText: root.control.display !== T.AbstractButton.IconOnly && root.control.text !== ""
    readonly property bool stacked: root.control.display === T.AbstractButton.TextUnderIcon
    readonly property real gap: root.showIcon && root.showText ? root.control.spacing : 0
    readonly property real iconWidth: root.showIcon ? image.implicitWidth : 0
    readonly property real iconHeight: root.showIcon ? image.implicitHeight : 0
    // Measured apart from the label: the label's width follows this, and a label given its text
    // while zero wide (hidden, or empty before) kept reporting itself as nothing wide.
    readonly property real textWidth: root.showText ? measure.implicitWidth : 0
    readonly property real textHeight: root.showText ? label.implicitHeight : 0
    readonly property real availableWidth: Math.max(0, root.width - root.leftPadding - root.rightPadding)
    // The text's width once the icon has its place; it elides past that.
    readonly property real shownTextWidth: Math.min(root.textWidth,
        root.stacked ? root.availableWidth : Math.max(0, root.availableWidth - root.iconWidth - root.gap))
    readonly property real blockWidth: root.stacked ? Math.max(root.iconWidth, root.shownTextWidth)
                                                    : root.iconWidth + root.gap + root.shownTextWidth
    readonly property real blockHeight: root.stacked ? root.iconHeight + root.gap + root.textHeight
                                                     : Math.max(root.iconHeight, root.textHeight)
    // Mirrored, left and right trade places. Qt 6.4's compiler has no bitwise and.
    readonly property int horizontal: !root.control.mirrored ? root.alignment & Qt.AlignHorizontal_Mask // qmllint disable compiler
        : (root.alignment & Qt.AlignHorizontal_Mask) === Qt.AlignLeft ? Qt.AlignRight
        : (root.alignment & Qt.AlignHorizontal_Mask) === Qt.AlignRight ? Qt.AlignLeft
        : root.alignment & Qt.AlignHorizontal_Mask
    readonly property real blockX: root.horizontal === Qt.AlignLeft ? root.leftPadding
        : root.horizontal === Qt.AlignRight ? root.width - root.rightPadding - root.blockWidth
        : root.leftPadding + (root.availableWidth - root.blockWidth) / 2
    readonly property real blockY: (root.height - root.blockHeight) / 2
    property real leftPadding: 0
    property real rightPadding: 0

    implicitWidth: root.leftPadding + root.rightPadding
        + (root.stacked ? Math.max(root.iconWidth, root.textWidth) : root.iconWidth + root.gap + root.textWidth)
    implicitHeight: root.blockHeight

    Text {
        id: measure

        visible: false
        text: root.control.text
        textFormat: Text.PlainText
        font: root.control.font
    }
    IconImage {
        id: image

        visible: root.showIcon
        x: root.stacked ? root.blockX + (root.blockWidth - width) / 2
            : root.control.mirrored ? root.blockX + root.shownTextWidth + root.gap : root.blockX
        y: root.stacked ? root.blockY : root.blockY + (root.blockHeight - height) / 2
        name: root.control.icon.name
        // A relative icon names a file beside the page that set it, not beside this style.
        source: Qt.resolvedUrl(root.control.icon.source, root.control)
        sourceSize.width: root.control.icon.width
        sourceSize.height: root.control.icon.height
        color: root.control.icon.color
        cache: root.control.icon.cache
    }
    Text {
        id: label

        objectName: "plainLabel"
        visible: root.showText
        x: root.stacked ? root.blockX + (root.blockWidth - width) / 2
            : root.control.mirrored ? root.blockX : root.blockX + root.iconWidth + root.gap
        y: root.stacked ? root.blockY + root.iconHeight + root.gap : root.blockY + (root.blockHeight - height) / 2
        width: root.shownTextWidth
        text: root.control.text
        textFormat: Text.PlainText
        font: root.control.font
        color: root.color
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
