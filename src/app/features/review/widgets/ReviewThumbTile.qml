import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import App

// One item of the review list: its cover, a shade at the bottom, a play badge and up to three
// lines of text.
//   candidates: list<string>, the cover's picture addresses (see ReviewCoverThumb)
//   title: string (the camera), subtitle: string (the item's time), caption: string (the label
//   line; hidden when blank), compact: bool (smaller type and badge)
//   signals tapped(), longPressed()
// Each layer costs a pass over its pixels on a software renderer: what a shown picture hides is
// not drawn, the picture rounds its own corners, and the shade covers only the part it darkens.
Rectangle {
    id: root

    property list<string> candidates
    property string title
    property string subtitle
    property string caption
    property bool compact

    signal tapped
    signal longPressed

    radius: Units.radiusLarge
    color: cover.shown ? "transparent" : AppTheme.colors.surfaceContainerHigh

    ReviewCoverThumb {
        id: cover

        anchors.fill: parent
        radius: root.radius
        candidates: root.candidates
    }

    // Clear above 45 % of the height, darkening to the bottom.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height * 0.55
        radius: root.radius
        gradient: Gradient {
            GradientStop {
                position: 0
                color: ReviewThumbPalette.clearShade
            }
            GradientStop {
                position: 1.0
                color: ReviewThumbPalette.shade
            }
        }
    }

    Rectangle {
        id: badge

        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingCompact
        width: root.compact ? 34 : 38 // the badge sizes of the two tile sizes
        height: width
        radius: width / 2
        color: ReviewThumbPalette.overPicture

        IconImage {
            anchors.centerIn: parent
            sourceSize.width: Units.iconMedium
            sourceSize.height: Units.iconMedium
            color: ReviewThumbPalette.badgeIcon
            source: "qrc:/qt/qml/App/reviewthumb_play.svg"
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: Units.spacingMedium
        anchors.rightMargin: Units.spacingXXLarge + Units.spacingSmall
        anchors.bottomMargin: Units.spacingCompact
        spacing: Units.spacingHairline

        Label {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.bold: true
            font.pixelSize: root.compact ? Units.fontBody : Units.fontBody + 2
            color: ReviewThumbPalette.overPicture
        }
        Label {
            width: parent.width
            text: root.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: root.compact ? Units.fontCaption : Units.fontSmall
            color: ReviewThumbPalette.overPicture
        }
        Label {
            width: parent.width
            visible: root.caption.trim().length > 0
            text: root.caption
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.weight: Font.DemiBold
            font.pixelSize: root.compact ? Units.fontCaption - 1 : Units.fontCaption
            color: ReviewThumbPalette.overPicture
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
        onPressAndHold: root.longPressed()
    }
}
