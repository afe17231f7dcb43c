pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The Storage tab: one usage bar per disk mount, then each camera's recording storage.
Flickable {
    id: root

    required property SystemPageState pageState
    readonly property real available: Math.max(0, root.width - 2 * root.pageState.padLeft)
    readonly property int columns: root.pageState.wrapColumns(root.available, 320)
    readonly property real cardWidth: root.columns === 2 ? (root.available - root.pageState.cardGap) / 2 : root.available

    objectName: "storageTab"
    contentHeight: column.implicitHeight + root.pageState.padTop + root.pageState.padBottom
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    component Bar: Rectangle {
        id: bar

        property real fill

        implicitHeight: Units.spacingSmall
        radius: height / 2
        color: AppTheme.colors.surfaceContainerHighest

        Rectangle {
            objectName: "barFill"
            width: bar.width * bar.fill
            height: bar.height
            radius: bar.radius
            color: AppTheme.colors.primary
        }
    }

    ColumnLayout {
        id: column

        x: root.pageState.padLeft
        y: root.pageState.padTop
        width: root.available
        spacing: Units.spacingMedium

        Label {
            text: qsTrId("status.systemStorage")
            font.pixelSize: Units.fontTitle
            font.bold: true
        }
        Label {
            objectName: "noMounts"
            visible: root.pageState.mounts.count === 0
            text: qsTrId("status.noMounts")
            color: AppTheme.colors.onSurfaceVariant
        }
        Flow {
            objectName: "mountsWrap"
            Layout.fillWidth: true
            visible: root.pageState.mounts.count > 0
            spacing: root.pageState.cardGap

            Repeater {
                model: root.pageState.mounts

                Rectangle {
                    id: mount

                    required property string title
                    required property string percentText
                    required property real fill
                    required property string leftText
                    required property string rightText

                    objectName: "mountCard"
                    width: root.cardWidth
                    implicitHeight: mountColumn.implicitHeight + 2 * Units.spacingMedium
                    radius: Units.radiusLarge
                    color: AppTheme.colors.surfaceContainerLow
                    border.color: AppTheme.colors.outlineVariant

                    ColumnLayout {
                        id: mountColumn

                        anchors.fill: parent
                        anchors.margins: Units.spacingMedium
                        spacing: Units.spacingSmall

                        RowLayout {
                            Layout.fillWidth: true

                            Label {
                                Layout.fillWidth: true
                                text: mount.title
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                font.bold: true
                            }
                            Label {
                                objectName: "mountPercent"
                                text: mount.percentText
                                textFormat: Text.PlainText
                                font.bold: true
                            }
                        }
                        Bar {
                            objectName: "mountBar"
                            Layout.fillWidth: true
                            fill: mount.fill
                        }
                        RowLayout {
                            Layout.fillWidth: true

                            Label {
                                objectName: "mountUsed"
                                Layout.fillWidth: true
                                text: mount.leftText
                                textFormat: Text.PlainText
                                color: AppTheme.colors.onSurfaceVariant
                                font.pixelSize: Units.fontSmall
                            }
                            Label {
                                objectName: "mountFree"
                                text: mount.rightText
                                textFormat: Text.PlainText
                                color: AppTheme.colors.onSurfaceVariant
                                font.pixelSize: Units.fontSmall
                            }
                        }
                    }
                }
            }
        }
        Label {
            text: qsTrId("status.perCamera")
            font.pixelSize: Units.fontTitle
            font.bold: true
        }
        Label {
            objectName: "noCameraStorage"
            visible: root.pageState.cameraStorage.count === 0
            text: qsTrId("status.noCameraStorage")
            color: AppTheme.colors.onSurfaceVariant
        }
        Rectangle {
            Layout.fillWidth: true
            visible: root.pageState.cameraStorage.count > 0
            implicitHeight: rows.implicitHeight + 2 * Units.spacingMedium
            radius: Units.radiusLarge
            color: AppTheme.colors.surfaceContainerLow
            border.color: AppTheme.colors.outlineVariant

            ColumnLayout {
                id: rows

                anchors.fill: parent
                anchors.margins: Units.spacingMedium
                spacing: Units.spacingSmall

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    Item {
                        Layout.fillWidth: true
                    }
                    Label {
                        Layout.preferredWidth: 92
                        horizontalAlignment: Text.AlignRight
                        text: qsTrId("status.usage")
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    Label {
                        Layout.preferredWidth: 110
                        horizontalAlignment: Text.AlignRight
                        text: qsTrId("status.bandwidth")
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
                Repeater {
                    model: root.pageState.cameraStorage

                    ColumnLayout {
                        id: camRow

                        required property int index
                        required property string title
                        required property list<string> values
                        required property real fill

                        objectName: "cameraStorageRow"
                        Layout.fillWidth: true
                        spacing: Units.spacingXSmall

                        Rectangle {
                            objectName: "rowDivider"
                            Layout.fillWidth: true
                            visible: camRow.index > 0
                            implicitHeight: 1
                            color: AppTheme.colors.outlineVariant
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12

                            Label {
                                Layout.fillWidth: true
                                text: camRow.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.bold: true
                            }
                            Label {
                                objectName: "usageText"
                                Layout.preferredWidth: 92
                                horizontalAlignment: Text.AlignRight
                                text: camRow.values[0] ?? ""
                                textFormat: Text.PlainText
                            }
                            Label {
                                objectName: "bandwidthText"
                                Layout.preferredWidth: 110
                                horizontalAlignment: Text.AlignRight
                                text: camRow.values[1] ?? ""
                                textFormat: Text.PlainText
                            }
                        }
                        Bar {
                            Layout.fillWidth: true
                            implicitHeight: Units.spacingXSmall
                            fill: camRow.fill
                        }
                    }
                }
            }
        }
    }
}
