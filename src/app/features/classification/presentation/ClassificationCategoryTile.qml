pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// One dataset category: its name and image count, collapsed at first; expanded, a row per image
// with its picture, name and id and a delete button that reports the category and the image id.
Item {
    id: root

    required property string name
    required property list<string> imageIds
    required property list<string> imageNames
    required property list<string> thumbnails
    property bool expanded: false

    signal deleteClicked(string category, string imageId)

    objectName: "categoryTile_" + root.name
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        ItemDelegate {
            objectName: "categoryHeader"
            Layout.fillWidth: true
            onClicked: root.expanded = !root.expanded

            contentItem: RowLayout {
                spacing: Units.spacingMedium

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.spacingTiny

                    Label {
                        Layout.fillWidth: true
                        text: root.name
                        textFormat: Text.PlainText
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "categoryCount"
                        Layout.fillWidth: true
                        text: qsTrId("classification.imagesCount").arg(root.imageIds.length)
                        textFormat: Text.PlainText
                        font.pixelSize: Units.fontSmall
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
                IconImage {
                    Layout.preferredWidth: Units.iconMedium
                    Layout.preferredHeight: Units.iconMedium
                    source: "qrc:/qt/qml/App/classification_expand.svg"
                    color: AppTheme.colors.onSurfaceVariant
                    rotation: root.expanded ? 180 : 0
                }
            }
        }
        Label {
            objectName: "categoryEmpty"
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            Layout.bottomMargin: Units.spacingSmall
            visible: root.expanded && root.imageIds.length === 0
            text: qsTrId("classification.emptyCategory")
            color: AppTheme.colors.onSurfaceVariant
        }
        Repeater {
            model: root.expanded ? root.imageIds.length : 0

            RowLayout {
                id: imageRow

                required property int index

                objectName: "datasetImage_" + root.imageIds[imageRow.index]
                Layout.fillWidth: true
                Layout.leftMargin: Units.spacingLarge
                Layout.topMargin: Units.spacingTiny
                Layout.bottomMargin: Units.spacingTiny
                spacing: Units.spacingMedium

                ClassificationThumb {
                    objectName: "datasetThumb"
                    Layout.preferredWidth: Units.iconXLarge * 1.5
                    Layout.preferredHeight: Units.iconXLarge * 1.5
                    url: root.thumbnails[imageRow.index]
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    Label {
                        Layout.fillWidth: true
                        text: root.imageNames[imageRow.index]
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.imageIds[imageRow.index]
                        textFormat: Text.PlainText
                        font.pixelSize: Units.fontSmall
                        color: AppTheme.colors.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                }
                ToolButton {
                    objectName: "deleteDatasetButton"
                    icon.source: "qrc:/qt/qml/App/classification_delete.svg"
                    ToolTip.visible: hovered
                    ToolTip.text: qsTrId("classification.delete")
                    onClicked: root.deleteClicked(root.name, root.imageIds[imageRow.index])
                }
            }
        }
    }
}
