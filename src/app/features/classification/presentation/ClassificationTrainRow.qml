import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// One train image: its picture, name and id, and the Categorize and Delete buttons, which report
// the image's id. Below the medium width the buttons go under the text.
Item {
    id: root

    required property string imageId
    required property string displayName
    required property string thumbnail
    property bool narrow: false

    signal categorizeClicked(string imageId)
    signal deleteClicked(string imageId)

    objectName: "trainRow_" + root.imageId
    implicitHeight: grid.implicitHeight + 2 * Units.spacingSmall

    GridLayout {
        id: grid

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        columns: root.narrow ? 2 : 4
        columnSpacing: Units.spacingMedium
        rowSpacing: Units.spacingSmall

        ClassificationThumb {
            objectName: "trainThumb"
            Layout.rowSpan: root.narrow ? 2 : 1
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: Units.iconXLarge * 2
            Layout.preferredHeight: Units.iconXLarge * 2
            url: root.thumbnail
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingTiny

            Label {
                objectName: "trainName"
                Layout.fillWidth: true
                text: root.displayName
                textFormat: Text.PlainText
                font.bold: true
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: root.imageId
                textFormat: Text.PlainText
                font.pixelSize: Units.fontSmall
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        RowLayout {
            Layout.columnSpan: root.narrow ? 1 : 2
            spacing: Units.spacingSmall

            Button {
                objectName: "categorizeButton"
                icon.source: "qrc:/qt/qml/App/classification_move.svg"
                text: qsTrId("classification.categorize")
                M.Material.background: AppTheme.colors.secondaryContainer
                M.Material.foreground: AppTheme.colors.onSecondaryContainer
                onClicked: root.categorizeClicked(root.imageId)
            }
            Button {
                objectName: "deleteTrainButton"
                flat: true
                icon.source: "qrc:/qt/qml/App/classification_delete.svg"
                text: qsTrId("classification.delete")
                onClicked: root.deleteClicked(root.imageId)
            }
        }
    }
}
