pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The event's facts, its thumbnail and the description; in the two-column form also the snapshot
// and a summary.
EventTabColumns {
    id: root

    required property EventDetailPageState pageState

    signal openImage(string url)
    signal editSubLabel

    tablet: root.pageState.tablet
    // Each showing asks again whether the device holds an enabled model.
    Component.onCompleted: root.pageState.refreshAiAvailability()
    onVisibleChanged: {
        if (root.visible)
            root.pageState.refreshAiAvailability();
    }

    Rectangle {
        id: headerCard

        readonly property bool wide: root.pageState.headerImageBeside(headerCard.width - 2 * Units.spacingLarge)

        objectName: "headerCard"
        Layout.fillWidth: true
        implicitHeight: headerGrid.implicitHeight + 2 * Units.spacingLarge
        radius: Units.radiusLarge
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant

        GridLayout {
            id: headerGrid

            anchors.fill: parent
            anchors.margins: Units.spacingLarge
            columns: headerCard.wide ? 2 : 1
            columnSpacing: Units.spacingLarge
            rowSpacing: Units.spacingMedium

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: Units.spacingSmall

                EventInfoRow {
                    objectName: "labelRow"
                    Layout.fillWidth: true
                    label: qsTrId("event.label")
                    value: root.pageState.label
                    maxLines: 1
                }
                EventInfoRow {
                    objectName: "subLabelRow"
                    Layout.fillWidth: true
                    label: qsTrId("event.subLabel")
                    value: root.pageState.subLabel === "" ? "-" : root.pageState.subLabel
                    editable: true
                    onEdit: root.editSubLabel()
                }
                EventInfoRow {
                    objectName: "topScoreRow"
                    Layout.fillWidth: true
                    label: qsTrId("event.topScore")
                    value: root.pageState.topScoreText
                }
                EventInfoRow {
                    objectName: "thumbScoreRow"
                    Layout.fillWidth: true
                    label: qsTrId("event.thumbScore")
                    value: root.pageState.thumbScoreText
                }
                EventInfoRow {
                    Layout.fillWidth: true
                    label: qsTrId("event.camera")
                    value: root.pageState.camera
                }
                EventInfoRow {
                    Layout.fillWidth: true
                    label: qsTrId("event.time")
                    value: root.pageState.timeText
                }
                EventInfoRow {
                    Layout.fillWidth: true
                    label: qsTrId("event.plus")
                    value: root.pageState.plusId === "" ? "-" : root.pageState.plusId
                }
                EventInfoRow {
                    Layout.fillWidth: true
                    label: qsTrId("event.falsePositive")
                    value: root.pageState.falsePositive ? qsTrId("event.yes") : qsTrId("event.no")
                }
            }
            EventImageBox {
                objectName: "headerImage"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: headerCard.wide ? 132 : headerGrid.width
                Layout.preferredHeight: Layout.preferredWidth
                url: root.pageState.headerImageUrl
                onImageShown: bytes => root.pageState.cacheImageBytes(bytes)
                badge: qsTrId("event.thumb")
                missingText: qsTrId("event.noImage")
                onTapped: address => root.openImage(address)
            }
        }
    }
    SectionCard {
        Layout.fillWidth: true

        RowLayout {
            spacing: Units.spacingSmall

            Image {
                source: "qrc:/qt/qml/App/event_description.svg"
                sourceSize.width: Units.iconSmall
                sourceSize.height: Units.iconSmall
            }
            Label {
                text: qsTrId("event.description")
                font.bold: true
            }
        }
        TextArea {
            id: descriptionField

            objectName: "descriptionField"
            Layout.fillWidth: true
            Layout.minimumHeight: descriptionField.font.pixelSize * 4 * 1.4
            Layout.maximumHeight: descriptionField.font.pixelSize * 10 * 1.4
            placeholderText: qsTrId("event.descriptionHint")
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: root.pageState.descriptionText
            onTextChanged: root.pageState.descriptionText = descriptionField.text
        }
        Flow {
            Layout.fillWidth: true
            layoutDirection: Qt.RightToLeft
            spacing: Units.spacingSmall

            Button {
                objectName: "saveDescriptionButton"
                highlighted: true
                text: qsTrId("event.save")
                icon.source: root.pageState.savingDescription ? "" : "qrc:/qt/qml/App/event_save.svg"
                enabled: !root.pageState.savingDescription && !root.pageState.generatingDescription
                onClicked: root.pageState.saveDescription()

                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    x: Units.spacingSmall
                    width: Units.iconSmall
                    height: Units.iconSmall
                    running: root.pageState.savingDescription
                    visible: running
                }
            }
            // Shown while the device holds an enabled model; the text lands in the editor unsaved.
            Button {
                objectName: "generateDescriptionButton"
                visible: root.pageState.aiAvailable
                flat: true
                text: qsTrId("event.generateDescription")
                icon.source: root.pageState.generatingDescription ? "" : "qrc:/qt/qml/App/event_sparkle.svg"
                enabled: !root.pageState.generatingDescription && !root.pageState.savingDescription
                onClicked: root.pageState.generateDescription()

                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    x: Units.spacingSmall
                    width: Units.iconSmall
                    height: Units.iconSmall
                    running: root.pageState.generatingDescription
                    visible: running
                }
            }
        }
    }

    rightItems: [
        EventImagePanel {
            objectName: "detailsSnapshotPanel"
            Layout.fillWidth: true
            visible: root.pageState.tablet
            title: qsTrId("event.snapshot")
            url: root.pageState.panelImageUrl
            onImageShown: bytes => root.pageState.cacheImageBytes(bytes)
            missingText: root.pageState.snapshotResolved ? qsTrId("event.noImage") : qsTrId("event.loading")
            onTapped: address => root.openImage(address)
        },
        SectionCard {
            objectName: "summaryCard"
            Layout.fillWidth: true
            visible: root.pageState.tablet

            Label {
                text: qsTrId("event.summary")
                font.bold: true
            }
            EventInfoRow {
                objectName: "summaryLabelRow"
                Layout.fillWidth: true
                label: qsTrId("event.label")
                value: root.pageState.label
                maxLines: 1
            }
            EventInfoRow {
                Layout.fillWidth: true
                label: qsTrId("event.camera")
                value: root.pageState.camera
            }
            EventInfoRow {
                Layout.fillWidth: true
                label: qsTrId("event.time")
                value: root.pageState.timeText
            }
            EventInfoRow {
                Layout.fillWidth: true
                label: qsTrId("event.plus")
                value: root.pageState.plusId === "" ? "-" : root.pageState.plusId
            }
        }
    ]
}
