import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A tab's body: one scrolling column when narrow; in the two-column form a left column of three
// fifths and a right one of two fifths, both at the top.
ScrollView {
    id: root

    required property bool tablet
    default property alias leftItems: leftColumn.data
    property alias rightItems: rightColumn.data

    contentWidth: availableWidth
    clip: true

    GridLayout {
        width: root.availableWidth
        columns: root.tablet ? 2 : 1
        columnSpacing: Units.spacingLarge
        rowSpacing: Units.spacingMedium

        ColumnLayout {
            id: leftColumn

            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            Layout.topMargin: Units.spacingMedium
            spacing: Units.spacingMedium
        }
        ColumnLayout {
            id: rightColumn

            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            Layout.topMargin: root.tablet ? Units.spacingMedium : 0
            Layout.bottomMargin: Units.spacingMedium
            spacing: Units.spacingMedium
        }
    }
}
