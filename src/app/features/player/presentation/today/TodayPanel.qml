pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The camera player's Today tab: today's events, alerts, detections or motion of the camera, a
// chip per kind, newest first; a tap opens the item, and the list refreshes when it closes.
Item {
    id: root

    required property cameraDeviceEntity camera
    // Knows from the navigator when another screen lies over the panel's page.
    readonly property TodayPanelState panelState: TodayPanelState {
        services: AppServices
        camera: root.camera
    }
    readonly property list<url> kindIcons: ["qrc:/qt/qml/App/today_notes.svg", "qrc:/qt/qml/App/today_alert.svg", "qrc:/qt/qml/App/today_eye.svg", "qrc:/qt/qml/App/today_run.svg"]

    Connections {
        target: root.panelState

        function onOpenEvent(eventId: string) {
            AppNavigator.open("EventDetailPage", {
                "eventId": eventId
            });
        }
        function onOpenReview(reviewId: string) {
            AppNavigator.open("ReviewDetailPage", {
                "reviewId": reviewId
            });
        }
        function onOpenPlayback(camera: cameraDeviceEntity) {
            AppNavigator.open("CameraPlaybackPage", {
                "camera": camera
            });
        }
        function onMessage(text: string) {
            snack.show(text);
        }
        function onCoveredChanged() {
            // Back from the opened screen: bring the list up to date without a spinner.
            if (!root.panelState.covered)
                root.panelState.refresh(false, true);
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            objectName: "todayKindBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            contentWidth: Math.max(width, chips.implicitWidth + 2 * Units.spacingLarge)
            contentHeight: height
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Row {
                id: chips

                anchors.centerIn: parent
                spacing: Units.spacingSmall

                Repeater {
                    model: 4

                    delegate: ChoiceChip {
                        id: chip

                        required property int index

                        objectName: "todayKind" + chip.index
                        selected: root.panelState.kind === chip.index
                        flat: !chip.checked
                        text: root.panelState.kindTitle(chip.index)
                        font.pixelSize: Units.fontSmall
                        font.weight: chip.checked ? Font.DemiBold : Font.Normal
                        icon.source: root.kindIcons[chip.index]
                        icon.width: Units.iconSmall
                        icon.height: Units.iconSmall
                        onClicked: root.panelState.chooseKind(chip.index)
                    }
                }
            }
        }
        ListView {
            id: list

            objectName: "todayList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Units.spacingCompact
            topMargin: Units.spacingCompact
            bottomMargin: Units.spacingMedium
            leftMargin: Units.spacingMedium
            rightMargin: Units.spacingMedium
            boundsBehavior: Flickable.DragAndOvershootBounds
            // No current row: one would have an unseen highlight chase it across the list,
            // redrawing the window while the rows move.
            currentIndex: -1
            model: root.panelState.items
            onDragEnded: {
                if (list.contentY < -list.topMargin - Units.spacingXXLarge)
                    root.panelState.refresh();
            }

            delegate: ItemDelegate {
                id: row

                required property int index
                required property string summary
                required property string detail
                required property list<string> candidates
                required property string itemKey

                width: list.width - list.leftMargin - list.rightMargin
                padding: Units.spacingCompact
                onClicked: root.panelState.openItem(row.itemKey)

                background: Rectangle {
                    radius: Units.radiusLarge
                    color: row.down ? AppTheme.colors.surfaceContainerHigh : AppTheme.colors.surfaceContainerLow
                }
                contentItem: RowLayout {
                    spacing: Units.spacingCompact

                    TodayThumb {
                        candidates: row.candidates
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Units.spacingTiny

                        Label {
                            objectName: "todaySummary"
                            Layout.fillWidth: true
                            text: row.summary
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "todayDetail"
                            Layout.fillWidth: true
                            text: row.detail
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            opacity: 0.7
                        }
                    }
                    Image {
                        source: "qrc:/qt/qml/App/today_chevron.svg"
                        sourceSize.width: Units.iconSmall
                        sourceSize.height: Units.iconSmall
                        opacity: 0.6
                    }
                }
            }
        }
    }
    BusyIndicator {
        objectName: "todayLoading"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 50 + 180
        running: root.panelState.loading && root.panelState.items.count === 0
        visible: running
    }
    ColumnLayout {
        objectName: "todayEmpty"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 50 + 120
        width: parent.width - 2 * Units.spacingLarge
        visible: !root.panelState.loading && root.panelState.items.count === 0 && root.panelState.errorText.length === 0
        spacing: Units.spacingMedium

        Image {
            Layout.alignment: Qt.AlignHCenter
            source: root.kindIcons[root.panelState.kind]
            sourceSize.width: 44
            sourceSize.height: 44
            opacity: 0.5
        }
        Label {
            objectName: "todayEmptyText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTrId("today.empty").arg(root.panelState.kindTitle(root.panelState.kind))
        }
    }
    ColumnLayout {
        objectName: "todayError"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 50 + 120
        width: parent.width - 2 * Units.spacingLarge
        visible: !root.panelState.loading && root.panelState.items.count === 0 && root.panelState.errorText.length > 0
        spacing: Units.spacingMedium

        Label {
            objectName: "todayErrorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.panelState.errorText
            textFormat: Text.PlainText
            color: AppTheme.colors.error
        }
        Button {
            objectName: "todayRetry"
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("retry")
            onClicked: root.panelState.refresh(true)
        }
    }
    Label {
        objectName: "todayErrorBanner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingMedium
        visible: root.panelState.items.count > 0 && root.panelState.errorText.length > 0
        text: root.panelState.errorText
        textFormat: Text.PlainText
        color: AppTheme.colors.error
        elide: Text.ElideRight
    }
    Rectangle {
        objectName: "todayRefreshPill"
        anchors.top: parent.top
        anchors.topMargin: 50 + Units.spacingSmall
        anchors.right: parent.right
        anchors.rightMargin: Units.spacingMedium
        visible: root.panelState.refreshing && root.panelState.items.count > 0
        width: pillRow.implicitWidth + 2 * Units.spacingSmall
        height: pillRow.implicitHeight + Units.spacingSmall
        radius: height / 2
        color: AppTheme.colors.secondaryContainer

        Row {
            id: pillRow

            anchors.centerIn: parent
            spacing: Units.spacingTiny

            BusyIndicator {
                width: Units.fontCaption
                height: Units.fontCaption
                running: parent.parent.visible
            }
            Label {
                text: qsTrId("today.refresh")
                font.pixelSize: Units.fontCaption
                color: AppTheme.colors.onSecondaryContainer
            }
        }
    }
    SnackBar {
        id: snack

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingMedium
    }
}
