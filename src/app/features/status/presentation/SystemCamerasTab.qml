pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The Cameras tab: the total frame and detection rates, then one card per camera with its rates
// and the CPU and memory use of its processes.
Flickable {
    id: root

    required property SystemPageState pageState
    readonly property real available: Math.max(0, root.width - 2 * root.pageState.padLeft)
    readonly property int columns: root.pageState.wrapColumns(root.available, 420)
    readonly property real cardWidth: root.columns === 2 ? (root.available - root.pageState.cardGap) / 2 : root.available

    objectName: "camerasTab"
    contentHeight: column.implicitHeight + root.pageState.padTop + root.pageState.padBottom
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    component Card: Rectangle {
        radius: Units.radiusLarge
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant
    }
    component MiniTile: Rectangle {
        id: tile

        property string label
        property string value

        implicitHeight: tileColumn.implicitHeight + 2 * Units.spacingSmall
        radius: Units.radiusMedium
        color: "transparent"
        border.color: AppTheme.colors.outlineVariant

        ColumnLayout {
            id: tileColumn

            anchors.fill: parent
            anchors.margins: Units.spacingSmall
            spacing: Units.spacingTiny

            Label {
                text: tile.label
                color: AppTheme.colors.onSurfaceVariant
                font.pixelSize: Units.fontSmall
            }
            Label {
                objectName: "tileValue"
                text: tile.value
                textFormat: Text.PlainText
                font.pixelSize: Units.fontTitle
                font.bold: true
            }
        }
    }

    ColumnLayout {
        id: column

        x: root.pageState.padLeft
        y: root.pageState.padTop
        width: root.available
        spacing: root.pageState.cardGap

        Card {
            objectName: "fpsSummary"
            Layout.fillWidth: true
            implicitHeight: summary.implicitHeight + 2 * Units.spacingMedium

            ColumnLayout {
                id: summary

                anchors.fill: parent
                anchors.margins: Units.spacingMedium

                Label {
                    text: qsTrId("status.framesDetections")
                    font.bold: true
                }
                RowLayout {
                    Layout.fillWidth: true

                    StatusKeyValue {
                        objectName: "framesTotal"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: qsTrId("status.frames")
                        value: root.pageState.framesTotal
                    }
                    StatusKeyValue {
                        objectName: "detectionsTotal"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: qsTrId("status.detections")
                        value: root.pageState.detectionsTotal
                    }
                }
            }
        }
        Flow {
            objectName: "camerasWrap"
            Layout.fillWidth: true
            spacing: root.pageState.cardGap

            Repeater {
                model: root.pageState.cameras

                Card {
                    id: camera

                    required property string title
                    required property list<string> labels
                    required property list<string> values
                    required property list<string> pids
                    required property list<string> cpus
                    required property list<string> mems

                    objectName: "cameraCard"
                    width: root.cardWidth
                    implicitHeight: cameraColumn.implicitHeight + 2 * Units.spacingMedium

                    ColumnLayout {
                        id: cameraColumn

                        anchors.fill: parent
                        anchors.margins: Units.spacingMedium
                        spacing: Units.spacingSmall

                        Label {
                            Layout.fillWidth: true
                            text: camera.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: Units.fontHeadline
                            font.weight: Font.Black
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Units.spacingSmall

                            MiniTile {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                label: qsTrId("status.frames")
                                value: camera.values[0] ?? ""
                            }
                            MiniTile {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                label: qsTrId("status.detections")
                                value: camera.values[1] ?? ""
                            }
                        }
                        // Captions over the two usage columns, in their widths.
                        RowLayout {
                            objectName: "pidHeader"
                            Layout.fillWidth: true
                            visible: camera.labels.length > 0
                            spacing: Units.spacingSmall

                            Item {
                                Layout.fillWidth: true
                            }
                            Label {
                                objectName: "pidCpuHeader"
                                Layout.preferredWidth: 72
                                horizontalAlignment: Text.AlignRight
                                text: qsTrId("status.cpu")
                                elide: Text.ElideRight
                                font.pixelSize: Units.fontSmall
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            Label {
                                objectName: "pidMemHeader"
                                Layout.preferredWidth: 72
                                horizontalAlignment: Text.AlignRight
                                text: qsTrId("status.memory")
                                elide: Text.ElideRight
                                font.pixelSize: Units.fontSmall
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        Repeater {
                            model: camera.labels.length

                            RowLayout {
                                id: pidRow

                                required property int index

                                objectName: "pidRow"
                                Layout.fillWidth: true
                                spacing: Units.spacingSmall

                                Label {
                                    Layout.preferredWidth: 78
                                    text: camera.labels[pidRow.index]
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                                Label {
                                    objectName: "pidText"
                                    Layout.fillWidth: true
                                    text: camera.pids[pidRow.index] ?? ""
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                                Label {
                                    objectName: "pidCpu"
                                    Layout.preferredWidth: 72
                                    horizontalAlignment: Text.AlignRight
                                    text: camera.cpus[pidRow.index] ?? ""
                                    textFormat: Text.PlainText
                                }
                                Label {
                                    objectName: "pidMem"
                                    Layout.preferredWidth: 72
                                    horizontalAlignment: Text.AlignRight
                                    text: camera.mems[pidRow.index] ?? ""
                                    textFormat: Text.PlainText
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
