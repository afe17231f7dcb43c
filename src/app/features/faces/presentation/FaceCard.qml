pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// One face of the library: its name, how many training images it has, the first of them, and a
// menu to rename the face or delete its images.
Frame {
    id: root

    property string faceName: ""
    property int imageCount: 0
    property list<string> urls
    property bool narrow: true

    // Thumbnails per row: as many of the minimum size as fit, within the class's bounds.
    readonly property real minThumb: root.narrow ? 112 : 108
    readonly property int minPerRow: root.narrow ? 2 : 3
    readonly property int maxPerRow: root.narrow ? 4 : 5
    readonly property real gap: root.narrow ? Units.spacingSmall : Units.spacingCompact
    readonly property int perRow: Math.max(root.minPerRow, Math.min(root.maxPerRow, Math.floor(root.availableWidth / root.minThumb)))
    readonly property real side: (root.availableWidth - (root.perRow - 1) * root.gap) / root.perRow
    readonly property int shown: root.narrow ? 8 : 10

    signal renameRequested
    signal deleteRequested

    objectName: "faceCard_" + root.faceName
    padding: Units.spacingMedium

    background: Rectangle {
        radius: Units.radiusLarge
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Units.spacingSmall

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingSmall

            IconImage {
                source: "qrc:/qt/qml/App/face_person.svg"
                color: AppTheme.colors.primary
                Layout.preferredWidth: Units.iconLarge
                Layout.preferredHeight: Units.iconLarge
            }
            Label {
                objectName: "faceName"
                Layout.fillWidth: true
                text: root.faceName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.bold: true
            }
            Label {
                objectName: "faceCount"
                text: root.imageCount + qsTrId("faces.imagesSuffix")
                textFormat: Text.PlainText
                font.pixelSize: Units.fontCaption
                leftPadding: Units.spacingSmall
                rightPadding: Units.spacingSmall
                topPadding: Units.spacingXSmall
                bottomPadding: Units.spacingXSmall
                background: Rectangle {
                    radius: height / 2
                    color: AppTheme.colors.secondaryContainer
                }
            }
            ToolButton {
                objectName: "faceMenuButton"
                icon.source: "qrc:/qt/qml/App/face_more.svg"
                onClicked: menu.open()

                AppMenu {
                    id: menu

                    MenuItem {
                        objectName: "faceRename"
                        text: qsTrId("faces.rename")
                        onTriggered: root.renameRequested()
                    }
                    MenuItem {
                        objectName: "faceDeleteAll"
                        text: qsTrId("faces.deleteAll")
                        onTriggered: root.deleteRequested()
                    }
                }
            }
        }

        Label {
            objectName: "faceNoImages"
            visible: root.imageCount === 0
            text: qsTrId("faces.noImages")
            color: AppTheme.colors.onSurfaceVariant
        }
        // Keeps the header at the top of a card without pictures.
        Item {
            Layout.fillHeight: true
            visible: root.imageCount === 0
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.imageCount > 0
            clip: true
            contentHeight: thumbs.height

            Flow {
                id: thumbs

                width: parent.width
                spacing: root.gap

                // Every delegate stays when the window's class changes, so no picture is fetched twice.
                Repeater {
                    model: root.urls

                    Rectangle {
                        id: tile

                        required property string modelData
                        required property int index

                        objectName: "faceThumb"
                        visible: tile.index < root.shown
                        width: root.side
                        height: root.side
                        radius: Units.radiusMedium
                        color: AppTheme.colors.surfaceContainerHighest
                        clip: true

                        // No address, no request: an empty one would ask for the server's root.
                        property bool failed: tile.modelData === ""

                        Repeater {
                            model: tile.modelData !== "" ? 1 : 0

                            FrigateAuthImage {
                                id: picture

                                objectName: "faceThumbImage"
                                width: tile.width
                                height: tile.height
                                services: AppServices
                                url: tile.modelData
                                onStatusChanged: tile.failed = picture.status === FrigateAuthImage.Error
                            }
                        }
                        IconImage {
                            anchors.centerIn: parent
                            width: Units.iconXLarge
                            height: Units.iconXLarge
                            visible: tile.failed
                            source: "qrc:/qt/qml/App/face_broken.svg"
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
