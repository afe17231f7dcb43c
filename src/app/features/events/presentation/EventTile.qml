import QtQuick
import QtQuick.Controls
import App

// One event of the explorer: its cover picture with the sub label, duration, score and clip
// chips, then the start time and the camera. A tap opens it, a long press asks to delete it.
Item {
    id: tile

    required property string eventId
    required property string cameraText
    required property string timeText
    required property string durationText
    required property string scoreText
    required property bool hasClip
    required property string subLabel
    required property list<string> candidates
    required property bool deleting
    readonly property bool actionable: tile.eventId.length > 0 && !tile.deleting

    signal opened(string eventId)
    signal deleteAsked(string eventId)

    objectName: "eventTile_" + tile.eventId
    opacity: tile.deleting ? 0.55 : 1

    component Chip: Rectangle {
        id: chip

        property alias text: chipText.text

        width: chipText.implicitWidth + 2 * Units.spacingXSmall
        height: chipText.implicitHeight + Units.spacingHairline * 2
        radius: height / 2
        color: AppTheme.colors.inverseSurface
        opacity: 0.85

        Label {
            id: chipText

            anchors.centerIn: parent
            color: AppTheme.colors.inverseOnSurface
            font.pixelSize: Units.fontCaption
            font.bold: true
            textFormat: Text.PlainText
        }
    }

    Rectangle {
        id: cover

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: timeLabel.top
        anchors.bottomMargin: Units.spacingTiny
        radius: Units.radiusMedium
        clip: true
        color: Qt.rgba(AppTheme.colors.shadow.r, AppTheme.colors.shadow.g, AppTheme.colors.shadow.b, 0.12)

        FrigateAuthImage {
            id: thumb

            objectName: "coverThumb"
            anchors.fill: parent
            visible: tile.candidates.length > 0
            services: AppServices
            candidates: tile.candidates
            cacheFolder: ImageCache.Covers
            fillMode: FrigateAuthImage.ShrinkToFit
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: Units.iconSmall
            height: Units.iconSmall
            visible: thumb.visible && thumb.status === FrigateAuthImage.Loading && thumb.index === 0
            running: visible
        }
        Image {
            objectName: "coverPlaceholder"
            anchors.centerIn: parent
            visible: !thumb.visible || thumb.status === FrigateAuthImage.Error
            source: thumb.visible ? "qrc:/qt/qml/App/explore_broken.svg" : "qrc:/qt/qml/App/explore_camera.svg"
            sourceSize.width: Units.iconLarge
            sourceSize.height: Units.iconLarge
            opacity: 0.5
        }
        Rectangle {
            objectName: "subLabelPill"
            visible: tile.subLabel.length > 0
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: Units.spacingXSmall
            width: Math.min(subLabelText.implicitWidth + 2 * Units.spacingSmall, parent.width - 2 * Units.spacingXSmall)
            height: subLabelText.implicitHeight + Units.spacingTiny
            radius: height / 2
            color: AppTheme.colors.inverseSurface

            Label {
                id: subLabelText

                anchors.fill: parent
                anchors.leftMargin: Units.spacingSmall
                anchors.rightMargin: Units.spacingSmall
                verticalAlignment: Text.AlignVCenter
                text: tile.subLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.colors.inverseOnSurface
                font.bold: true
                font.pixelSize: Units.fontCaption
            }
        }
        Column {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Units.spacingXSmall
            spacing: Units.spacingTiny + 1

            Chip {
                objectName: "durationChip"
                anchors.right: parent.right
                visible: tile.durationText.length > 0
                text: tile.durationText
            }
            Chip {
                objectName: "scoreChip"
                anchors.right: parent.right
                visible: tile.scoreText.length > 0
                text: tile.scoreText
            }
            Chip {
                objectName: "clipChip"
                anchors.right: parent.right
                visible: tile.hasClip
                text: qsTrId("clip")
            }
        }
        Rectangle {
            objectName: "deletingVeil"
            anchors.fill: parent
            visible: tile.deleting
            color: AppTheme.colors.scrim
            opacity: 0.5

            BusyIndicator {
                anchors.centerIn: parent
                running: tile.deleting
            }
        }
    }
    Label {
        id: timeLabel

        objectName: "tileTime"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: cameraLabel.top
        text: tile.timeText
        font.bold: true
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Label {
        id: cameraLabel

        objectName: "tileCamera"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        text: tile.cameraText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        opacity: 0.75
    }
    MouseArea {
        anchors.fill: parent
        enabled: tile.actionable
        onClicked: tile.opened(tile.eventId)
        onPressAndHold: tile.deleteAsked(tile.eventId)
    }
}
