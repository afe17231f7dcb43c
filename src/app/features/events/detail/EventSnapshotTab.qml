import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The best snapshot and the Frigate+ card: "Yes" submits the event, "No" marks it a false positive.
EventTabColumns {
    id: root

    required property EventDetailPageState pageState

    signal openImage(string url)

    tablet: root.pageState.tablet

    EventImagePanel {
        objectName: "snapshotPanel"
        Layout.fillWidth: true
        title: qsTrId("event.snapshot")
        url: root.pageState.bestSnapshotUrl
        onImageShown: bytes => root.pageState.cacheImageBytes(bytes)
        missingText: root.pageState.snapshotResolved ? qsTrId("event.noImage") : qsTrId("event.loading")
        onTapped: address => root.openImage(address)
    }

    rightItems: [
        SectionCard {
            objectName: "plusCard"
            Layout.fillWidth: true

            RowLayout {
                spacing: Units.spacingSmall

                Image {
                    source: "qrc:/qt/qml/App/event_badge.svg"
                    sourceSize.width: Units.iconSmall
                    sourceSize.height: Units.iconSmall
                }
                Label {
                    text: qsTrId("event.submitToPlus")
                    font.bold: true
                }
            }
            Rectangle {
                objectName: "submittedBanner"
                Layout.fillWidth: true
                visible: root.pageState.alreadySubmitted
                implicitHeight: bannerRow.implicitHeight + 2 * Units.spacingMedium
                radius: Units.radiusMedium
                color: Qt.alpha(AppTheme.colors.primaryContainer, 0.35)
                border.color: AppTheme.colors.primary
                border.width: 1

                RowLayout {
                    id: bannerRow

                    anchors.fill: parent
                    anchors.margins: Units.spacingMedium
                    spacing: Units.spacingSmall

                    Image {
                        source: "qrc:/qt/qml/App/event_check_circle.svg"
                        sourceSize.width: Units.iconSmall
                        sourceSize.height: Units.iconSmall
                    }
                    Label {
                        objectName: "bannerText"
                        Layout.fillWidth: true
                        text: qsTrId("event.submittedBefore") + root.pageState.plusId + qsTrId("event.idAfter")
                        textFormat: Text.PlainText
                        font.bold: true
                        wrapMode: Text.WrapAnywhere
                    }
                }
            }
            Label {
                objectName: "noSnapshotWarning"
                Layout.fillWidth: true
                visible: !root.pageState.hasSnapshot
                text: qsTrId("event.noSnapshot")
                color: AppTheme.colors.error
                font.pixelSize: Units.fontSmall
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "question"
                Layout.fillWidth: true
                text: qsTrId("event.questionBefore") + root.pageState.label + qsTrId("event.questionAfter")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingSmall

                Button {
                    objectName: "plusYesButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    highlighted: true
                    enabled: !root.pageState.plusDisabled
                    text: root.pageState.submittingPlus ? "" : qsTrId("event.yes")
                    onClicked: root.pageState.submitToPlus()

                    BusyIndicator {
                        anchors.centerIn: parent
                        width: Units.iconSmall
                        height: Units.iconSmall
                        running: root.pageState.submittingPlus
                        visible: running
                    }
                }
                Button {
                    objectName: "plusNoButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    enabled: !root.pageState.plusDisabled
                    text: root.pageState.markingFalsePositive ? "" : qsTrId("event.no")
                    onClicked: root.pageState.markFalsePositive()

                    BusyIndicator {
                        anchors.centerIn: parent
                        width: Units.iconSmall
                        height: Units.iconSmall
                        running: root.pageState.markingFalsePositive
                        visible: running
                    }
                }
            }
            Label {
                objectName: "duplicateNote"
                Layout.fillWidth: true
                visible: root.pageState.alreadySubmitted
                text: qsTrId("event.duplicateDisabled")
                font.pixelSize: Units.fontCaption
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    ]
}
