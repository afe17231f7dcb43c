import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The CPU and memory trend: the latest values in the header, the chart, a legend below.
Rectangle {
    id: root

    required property SystemPageState pageState

    function huesApart(a: color, b: color): bool {
        return Math.min(Math.abs(a.hslHue - b.hslHue), 1 - Math.abs(a.hslHue - b.hslHue)) >= 0.25;
    }

    implicitHeight: column.implicitHeight + 2 * Units.spacingMedium
    radius: Units.radiusLarge
    color: AppTheme.colors.surfaceContainerLow
    border.color: AppTheme.colors.outlineVariant

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: Units.spacingMedium
        spacing: Units.spacingSmall

        RowLayout {
            Layout.fillWidth: true

            Label {
                Layout.fillWidth: true
                text: qsTrId("status.trend")
                elide: Text.ElideRight
                font.bold: true
            }
            Label {
                objectName: "trendLatest"
                text: root.pageState.trendLatest
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        TrendChartItem {
            id: chart

            objectName: "trendChart"
            Layout.fillWidth: true
            Layout.preferredHeight: root.pageState.chartHeight
            source: root.pageState
            firstColor: AppTheme.colors.primary
            // The scheme's tertiary is a muted neighbour of the primary and reads as the same line:
            // memory takes the error hue, or the tertiary where the seed is itself near that hue.
            secondColor: root.huesApart(AppTheme.colors.primary, AppTheme.colors.error) ? AppTheme.colors.error
                                                                                       : AppTheme.colors.tertiary
            gridColor: AppTheme.colors.outlineVariant
            labelColor: AppTheme.colors.onSurfaceVariant
            labelPixelSize: Units.fontCaption
            firstLabel: qsTrId("status.cpu")
            secondLabel: qsTrId("status.memory")
            unit: "%"

            HoverHandler {
                id: hover
            }
            ToolTip {
                visible: hover.hovered
                x: Math.min(hover.point.position.x + Units.spacingMedium, chart.width - width)
                y: Units.spacingSmall
                contentItem: Label {
                    text: chart.tooltipAt(hover.point.position.x)
                    textFormat: Text.PlainText
                    font.bold: true
                }
            }
        }
        RowLayout {
            spacing: Units.spacingLarge

            Rectangle {
                implicitWidth: Units.spacingSmall
                implicitHeight: Units.spacingSmall
                radius: width / 2
                color: chart.firstColor
            }
            Label {
                text: qsTrId("status.cpu")
                font.pixelSize: Units.fontSmall
            }
            Rectangle {
                implicitWidth: Units.spacingSmall
                implicitHeight: Units.spacingSmall
                radius: width / 2
                color: chart.secondColor
            }
            Label {
                text: qsTrId("status.memory")
                font.pixelSize: Units.fontSmall
            }
        }
    }
}
