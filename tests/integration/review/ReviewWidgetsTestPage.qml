pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import App

// A small page that lays the review list's widgets out as the list does: hour sections of tiles
// with the hour rail at the right, the motion chart below, an empty state and the filter sheet.
Rectangle {
    id: page

    // [{ title, subtitle, tiles: [{ candidates, title, subtitle, caption }] }]
    property var sections: []
    property list<real> startTimes
    property list<int> motionCounts
    property int selectedHour: -1
    property int emptyType: -1

    readonly property alias rail: rail
    readonly property alias chart: chart
    readonly property alias sheet: sheet

    signal hourTapped(int hour)

    color: AppTheme.colors.surface

    Flickable {
        id: list

        anchors.left: parent.left
        anchors.top: parent.top
        anchors.right: rail.left
        anchors.bottom: chart.top
        anchors.margins: Units.spacingMedium
        contentHeight: column.implicitHeight
        clip: true
        visible: page.emptyType < 0

        Column {
            id: column

            width: list.width
            spacing: Units.spacingLarge

            Repeater {
                model: page.sections

                ReviewHourSection {
                    id: section

                    required property var modelData

                    width: column.width
                    title: section.modelData.title
                    subtitle: section.modelData.subtitle
                    count: section.modelData.tiles.length
                    columns: 3
                    aspectRatio: 16 / 10
                    model: section.modelData.tiles
                    delegate: ReviewThumbTile {
                        required property var modelData

                        width: section.tileWidth
                        height: section.tileHeight
                        candidates: modelData.candidates
                        title: modelData.title
                        subtitle: modelData.subtitle
                        caption: modelData.caption
                    }
                }
            }
        }
    }

    ReviewEmptyState {
        objectName: "emptyState"
        anchors.fill: list
        visible: page.emptyType >= 0
        type: Math.max(0, page.emptyType)
    }

    ReviewHourRail {
        id: rail

        objectName: "hourRail"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: chart.top
        anchors.margins: Units.spacingXSmall
        width: implicitWidth
        startTimes: page.startTimes
        onHourTapped: hour => page.hourTapped(hour)
    }

    ReviewMotionHourChart {
        id: chart

        objectName: "motionChart"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingMedium
        height: implicitHeight
        counts: page.motionCounts
        selectedHour: page.selectedHour
        onHourPicked: hour => page.selectedHour = hour
    }

    ReviewFilterSheet {
        id: sheet
    }
}
