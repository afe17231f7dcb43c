import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material as M
import QtQuick.Controls.impl
import QtQuick.Templates as T

// Material's dialog with a plain-text title.
M.Dialog {
    id: control

    // The title is one elided line, so its height must not depend on its width. A bare Label
    // works its implicit size out lazily and reports a new height when the dialog first lays
    // the header out, which happens inside the dialog's own implicitHeight: a binding loop.
    header: T.Control {
        id: titleBar

        implicitWidth: leftPadding + rightPadding + implicitContentWidth
        implicitHeight: topPadding + bottomPadding + Math.ceil(titleMetrics.height)
        visible: control.title
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16

        contentItem: M.Label {
            text: control.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
        background: PaddedRectangle {
            radius: 2
            color: control.Material.dialogColor
            bottomPadding: -2
            clip: true
        }

        FontMetrics {
            id: titleMetrics

            font: titleBar.font
        }
    }
}
