import QtQuick
import QtQuick.Controls
import App

// One hour of the review list: a header and a grid of tiles as tall as its content (the list
// around it scrolls).
//   title: string, subtitle: string (hidden when empty), count: int (shown right of the title)
//   model: the hour's items, delegate: the tile of one item (a Component; it should size itself
//   to tileWidth x tileHeight), columns: int, aspectRatio: real (tile width to height)
Column {
    id: root

    property string title
    property string subtitle
    property int count
    property alias model: repeater.model
    property alias delegate: repeater.delegate
    property int columns: 2
    property real aspectRatio: 16 / 9

    readonly property real tileWidth: Math.max(0, (width - (columns - 1) * grid.columnSpacing) / Math.max(1, columns))
    readonly property real tileHeight: aspectRatio > 0 ? tileWidth / aspectRatio : tileWidth

    spacing: 0

    Item {
        width: root.width
        height: titleLabel.implicitHeight

        Label {
            id: titleLabel

            anchors.left: parent.left
            anchors.right: countLabel.left
            anchors.rightMargin: Units.spacingSmall
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: Units.fontHeadline
        }
        Label {
            id: countLabel

            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.count
            font.pixelSize: Units.fontCaption
            color: AppTheme.colors.onSurfaceVariant
        }
    }
    Item {
        width: 1
        height: Units.spacingHairline + 1
        visible: root.subtitle.length > 0
    }
    Label {
        width: root.width
        visible: root.subtitle.length > 0
        text: root.subtitle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: Units.fontCaption
        color: AppTheme.colors.onSurfaceVariant
    }
    Item {
        width: 1
        height: Units.spacingSmall
    }
    Grid {
        id: grid

        width: root.width
        columns: Math.max(1, root.columns)
        columnSpacing: Units.spacingCompact
        rowSpacing: Units.spacingCompact

        Repeater {
            id: repeater
        }
    }
}
