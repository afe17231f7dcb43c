import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// One review item: its video with a control bar, save and export, its times and the raw item.
// `finished` tells the opener whether the item counts as reviewed; it fires once, just before the
// page leaves through its own back button.
Page {
    id: root

    required property string reviewId

    property bool finishSent: false

    readonly property ReviewDetailPageState pageState: ReviewDetailPageState {
        services: AppServices
        reviewId: root.reviewId
        windowWidth: root.Window.width
    }

    signal finished(bool reviewed)

    function popWithResult() {
        if (root.finishSent)
            return;
        root.finishSent = true;
        root.finished(root.pageState.reviewed);
        AppNavigator.back();
    }

    objectName: "reviewDetailPage"
    background: Rectangle {
        color: AppTheme.colors.background
    }

    Connections {
        target: root.pageState

        function onMessage(text: string) {
            snack.show(text);
        }
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Units.spacingSmall
            anchors.rightMargin: Units.spacingSmall

            ToolButton {
                objectName: "backButton"
                icon.source: "qrc:/qt/qml/App/reviewdetail_back.svg"
                onClicked: root.popWithResult()
            }
            Label {
                Layout.fillWidth: true
                text: qsTrId("reviewdetail.title")
                font.pixelSize: Units.fontTitle
                font.bold: true
            }
            ToolButton {
                objectName: "reviewedStatus"
                // A status, not an action.
                enabled: false
                icon.source: root.pageState.reviewed ? "qrc:/qt/qml/App/reviewdetail_check_circle.svg" : "qrc:/qt/qml/App/reviewdetail_circle.svg"
                ToolTip.text: root.pageState.reviewed ? qsTrId("reviewdetail.reviewed") : qsTrId("reviewdetail.unreviewed")
                ToolTip.visible: statusHover.hovered

                HoverHandler {
                    id: statusHover
                }
            }
            ToolButton {
                objectName: "refreshButton"
                icon.source: "qrc:/qt/qml/App/reviewdetail_refresh.svg"
                ToolTip.text: qsTrId("reviewdetail.refresh")
                ToolTip.visible: hovered
                onClicked: root.pageState.load()
            }
        }
    }

    readonly property bool showsContent: root.pageState.body === ReviewDetailPageState.Wide
        || root.pageState.body === ReviewDetailPageState.Narrow
    readonly property bool wide: root.pageState.body === ReviewDetailPageState.Wide

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: root.pageState.body === ReviewDetailPageState.Loading
        running: visible
    }
    ReviewErrorCard {
        objectName: "errorCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Units.spacingMedium, root.pageState.errorMaxWidth)
        visible: root.pageState.body === ReviewDetailPageState.Error
        message: root.pageState.errorText
        onRetry: root.pageState.load()
    }

    // One video item for both layouts: it moves into the slot of the one shown.
    ReviewPlayerPanel {
        objectName: "playerPanel"
        parent: root.wide ? wideSlot : narrowSlot
        anchors.fill: parent
        visible: root.showsContent
        pageState: root.pageState
    }

    // Two columns, 7 to 4, each scrolling by itself.
    RowLayout {
        id: wideBody

        readonly property real columnsWidth: Math.max(0, wideBody.width - wideBody.spacing)

        objectName: "wideBody"
        anchors.fill: parent
        anchors.margins: Units.spacingMedium
        visible: root.showsContent && root.wide
        spacing: Units.spacingLarge

        ScrollView {
            id: playerColumn

            objectName: "playerColumn"
            Layout.fillHeight: true
            Layout.preferredWidth: wideBody.columnsWidth * 7 / 11
            contentWidth: availableWidth

            // The video fills its column, as high as the column lets it be.
            Item {
                id: wideSlot

                width: Math.min(playerColumn.availableWidth, playerColumn.availableHeight * 16 / 9)
                height: width * 9 / 16
            }
        }
        ScrollView {
            objectName: "detailsColumn"
            Layout.fillHeight: true
            Layout.preferredWidth: wideBody.columnsWidth * 4 / 11
            contentWidth: availableWidth

            ColumnLayout {
                width: parent.width
                spacing: Units.spacingMedium

                Frame {
                    Layout.fillWidth: true
                    padding: Units.spacingMedium
                    background: Rectangle {
                        radius: Units.radiusMedium
                        color: AppTheme.colors.surfaceContainerLow
                    }

                    ColumnLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: Units.spacingSmall

                        Label {
                            Layout.fillWidth: true
                            visible: root.pageState.cameraName !== ""
                            text: root.pageState.cameraName
                            textFormat: Text.PlainText
                            font.pixelSize: Units.fontTitle
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        ReviewActionButton {
                            objectName: root.wide ? "saveButton" : ""
                            Layout.fillWidth: true
                            text: qsTrId("reviewdetail.save")
                            enabled: root.pageState.canSave
                            running: root.pageState.saving
                            iconSource: "qrc:/qt/qml/App/reviewdetail_save.svg"
                            onClicked: root.pageState.save()
                        }
                        ReviewActionButton {
                            objectName: root.wide ? "exportButton" : ""
                            Layout.fillWidth: true
                            text: qsTrId("reviewdetail.export")
                            enabled: root.pageState.canExport
                            running: root.pageState.exporting
                            iconSource: "qrc:/qt/qml/App/reviewdetail_upload.svg"
                            M.Material.background: AppTheme.colors.secondaryContainer
                            M.Material.foreground: AppTheme.colors.onSecondaryContainer
                            onClicked: root.pageState.exportToServer()
                        }
                        ReviewTimeLines {
                            Layout.fillWidth: true
                            startText: root.pageState.startText
                            endText: root.pageState.endText
                            labels: root.pageState.labelsText
                        }
                    }
                }
                ReviewRawJsonCard {
                    Layout.fillWidth: true
                    rawJson: root.pageState.rawJson
                    clipUrl: root.pageState.clipUrl
                }
            }
        }
    }

    // One list: the player, the two buttons side by side, the camera, the times, the raw item.
    ScrollView {
        objectName: "narrowBody"
        anchors.fill: parent
        visible: root.showsContent && !root.wide
        contentWidth: availableWidth

        ColumnLayout {
            x: Units.spacingMedium
            width: parent.width - 2 * Units.spacingMedium
            spacing: Units.spacingMedium

            Item {
                Layout.preferredHeight: Units.spacingTiny
            }
            Item {
                id: narrowSlot

                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(parent.width, root.pageState.panelMaxHeight * 16 / 9)
                Layout.preferredHeight: Layout.preferredWidth * 9 / 16
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingSmall

                ReviewActionButton {
                    objectName: root.wide ? "" : "saveButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTrId("reviewdetail.save")
                    enabled: root.pageState.canSave
                    running: root.pageState.saving
                    iconSource: "qrc:/qt/qml/App/reviewdetail_save.svg"
                    onClicked: root.pageState.save()
                }
                ReviewActionButton {
                    objectName: root.wide ? "" : "exportButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTrId("reviewdetail.export")
                    enabled: root.pageState.canExport
                    running: root.pageState.exporting
                    iconSource: "qrc:/qt/qml/App/reviewdetail_upload.svg"
                    M.Material.background: AppTheme.colors.secondaryContainer
                    M.Material.foreground: AppTheme.colors.onSecondaryContainer
                    onClicked: root.pageState.exportToServer()
                }
            }
            Label {
                objectName: "cameraTitle"
                Layout.fillWidth: true
                visible: root.pageState.cameraName !== ""
                text: root.pageState.cameraName
                textFormat: Text.PlainText
                font.pixelSize: Units.fontTitle
                font.bold: true
                elide: Text.ElideRight
            }
            Frame {
                Layout.fillWidth: true
                padding: Units.spacingMedium
                background: Rectangle {
                    radius: Units.radiusMedium
                    color: AppTheme.colors.surfaceContainerLow
                }

                ReviewTimeLines {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    startText: root.pageState.startText
                    endText: root.pageState.endText
                    labels: root.pageState.labelsText
                }
            }
            ReviewRawJsonCard {
                Layout.fillWidth: true
                rawJson: root.pageState.rawJson
                clipUrl: root.pageState.clipUrl
            }
        }
    }

    SnackBar {
        id: snack

        objectName: "snackBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingMedium
    }
}
