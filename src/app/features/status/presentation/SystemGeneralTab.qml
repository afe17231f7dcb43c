pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The General tab: version and uptime, the trend chart, system CPU and memory, and the card
// grids of temperatures, detectors, GPUs and other processes (two per line from 520 wide).
Flickable {
    id: root

    required property SystemPageState pageState
    readonly property real available: Math.max(0, root.width - 2 * root.pageState.padLeft)
    readonly property int columns: root.pageState.gridColumns(root.available)
    readonly property real cardWidth: root.columns === 2 ? (root.available - root.pageState.gridGap) / 2 : root.available

    objectName: "generalTab"
    contentHeight: column.implicitHeight + root.pageState.padTop + root.pageState.padBottom
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    component InfoRow: Rectangle {
        id: info

        property string firstLabel
        property string firstValue
        property string secondLabel
        property string secondValue

        Layout.fillWidth: true
        implicitHeight: pair.implicitHeight + 2 * Units.spacingMedium
        radius: Units.radiusLarge
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant

        RowLayout {
            id: pair

            anchors.fill: parent
            anchors.margins: Units.spacingMedium

            StatusKeyValue {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: info.firstLabel
                value: info.firstValue
            }
            StatusKeyValue {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: info.secondLabel
                value: info.secondValue
            }
        }
    }
    component Section: ColumnLayout {
        id: section

        property string heading
        property StatusCardModel cards
        property real cardWidth
        property int gap

        Layout.fillWidth: true
        visible: section.cards.count > 0
        spacing: Units.spacingSmall

        Label {
            text: section.heading
            font.pixelSize: Units.fontTitle
            font.bold: true
        }
        Flow {
            objectName: "grid"
            Layout.fillWidth: true
            spacing: section.gap

            Repeater {
                model: section.cards

                StatusMetricCard {
                    objectName: "metricCard"
                    width: section.cardWidth
                }
            }
        }
    }

    ColumnLayout {
        id: column

        x: root.pageState.padLeft
        y: root.pageState.padTop
        width: root.available
        spacing: Units.spacingMedium

        InfoRow {
            objectName: "versionRow"
            firstLabel: qsTrId("status.version")
            firstValue: root.pageState.versionText
            secondLabel: qsTrId("status.uptime")
            secondValue: root.pageState.uptimeText
        }
        StatusTrendCard {
            objectName: "trendCard"
            Layout.fillWidth: true
            visible: root.pageState.hasTrend
            pageState: root.pageState
        }
        InfoRow {
            objectName: "systemRow"
            visible: root.pageState.hasSystem
            firstLabel: qsTrId("status.systemCpu")
            firstValue: root.pageState.systemCpuText
            secondLabel: qsTrId("status.systemMemory")
            secondValue: root.pageState.systemMemText
        }
        Section {
            objectName: "temperaturesSection"
            heading: qsTrId("status.temperatures")
            cards: root.pageState.temperatures
            cardWidth: root.cardWidth
            gap: root.pageState.gridGap
        }
        Section {
            objectName: "detectorsSection"
            heading: qsTrId("status.detectors")
            cards: root.pageState.detectors
            cardWidth: root.cardWidth
            gap: root.pageState.gridGap
        }
        Section {
            objectName: "gpusSection"
            heading: qsTrId("status.gpus")
            cards: root.pageState.gpus
            cardWidth: root.cardWidth
            gap: root.pageState.gridGap
        }
        Section {
            objectName: "processesSection"
            heading: qsTrId("status.otherProcesses")
            cards: root.pageState.processes
            cardWidth: root.cardWidth
            gap: root.pageState.gridGap
        }
    }
}
