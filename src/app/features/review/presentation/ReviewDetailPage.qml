pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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
        localizations: AppLocalizations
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
    Component.onCompleted: root.pageState.load()

    Connections {
        target: root.pageState

        function onMessage(text: string) {
            snack.show(text);
        }
    }

    header: ToolBar {
        Material.background: AppTheme.colors.surface
        Material.elevation: 0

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

    Loader {
        objectName: "bodyLoader"
        anchors.fill: parent
        sourceComponent: {
            switch (root.pageState.body) {
            case ReviewDetailPageState.Loading:
                return loadingBody;
            case ReviewDetailPageState.Error:
                return errorBody;
            case ReviewDetailPageState.Wide:
                return wideBody;
            default:
                return narrowBody;
            }
        }
    }

    Component {
        id: loadingBody

        Item {
            BusyIndicator {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                running: true
            }
        }
    }
    Component {
        id: errorBody

        Item {
            ReviewErrorCard {
                objectName: "errorCard"
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Units.spacingMedium, root.pageState.errorMaxWidth)
                message: root.pageState.error
                onRetry: root.pageState.load()
            }
        }
    }
    Component {
        id: playerPanel

        ReviewPlayerPanel {
            objectName: "playerPanel"
            pageState: root.pageState
        }
    }
    Component {
        id: saveButton

        Button {
            objectName: "saveButton"
            text: qsTrId("reviewdetail.save")
            enabled: root.pageState.canSave
            icon.source: root.pageState.saving ? "" : "qrc:/qt/qml/App/reviewdetail_save.svg"
            onClicked: root.pageState.save()

            BusyIndicator {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: Units.spacingSmall
                height: parent.height * 0.6
                width: height
                visible: root.pageState.saving
                running: visible
            }
        }
    }
    Component {
        id: exportButton

        Button {
            objectName: "exportButton"
            text: qsTrId("reviewdetail.export")
            enabled: root.pageState.canExport
            flat: false
            Material.background: AppTheme.colors.secondaryContainer
            Material.foreground: AppTheme.colors.onSecondaryContainer
            icon.source: root.pageState.exporting ? "" : "qrc:/qt/qml/App/reviewdetail_upload.svg"
            onClicked: root.pageState.exportToServer()

            BusyIndicator {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: Units.spacingSmall
                height: parent.height * 0.6
                width: height
                visible: root.pageState.exporting
                running: visible
            }
        }
    }
    Component {
        id: cameraTitle

        Label {
            objectName: "cameraTitle"
            visible: root.pageState.cameraName !== ""
            text: root.pageState.cameraName
            textFormat: Text.PlainText
            font.pixelSize: Units.fontTitle
            font.bold: true
            elide: Text.ElideRight
        }
    }
    Component {
        id: timeLines

        ColumnLayout {
            spacing: Units.spacingTiny

            Label {
                objectName: "startLine"
                visible: root.pageState.startText !== ""
                text: root.pageState.startText
                textFormat: Text.PlainText
            }
            Label {
                objectName: "endLine"
                visible: root.pageState.endText !== ""
                text: root.pageState.endText
                textFormat: Text.PlainText
            }
            Label {
                objectName: "reviewIdLine"
                Layout.fillWidth: true
                text: qsTrId("reviewdetail.reviewIdLabel") + root.reviewId
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                font.pixelSize: Units.fontCaption
            }
        }
    }
    Component {
        id: rawCard

        ReviewRawJsonCard {
            objectName: "rawJsonCard"
            rawJson: root.pageState.rawJson
            clipUrl: root.pageState.clipUrl
        }
    }

    // Two columns, 7 to 4, each scrolling by itself.
    Component {
        id: wideBody

        RowLayout {
            objectName: "wideBody"
            spacing: Units.spacingLarge

            ScrollView {
                Layout.fillHeight: true
                Layout.preferredWidth: 7
                Layout.fillWidth: true
                Layout.margins: Units.spacingMedium
                Layout.rightMargin: 0
                contentWidth: availableWidth

                Loader {
                    width: Math.min(parent.width, root.pageState.panelMaxHeight * 16 / 9)
                    sourceComponent: playerPanel
                }
            }
            ScrollView {
                Layout.fillHeight: true
                Layout.preferredWidth: 4
                Layout.fillWidth: true
                Layout.margins: Units.spacingMedium
                Layout.leftMargin: 0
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

                            Loader {
                                Layout.fillWidth: true
                                sourceComponent: cameraTitle
                            }
                            Loader {
                                Layout.fillWidth: true
                                sourceComponent: saveButton
                            }
                            Loader {
                                Layout.fillWidth: true
                                sourceComponent: exportButton
                            }
                            Loader {
                                Layout.fillWidth: true
                                sourceComponent: timeLines
                            }
                        }
                    }
                    Loader {
                        Layout.fillWidth: true
                        sourceComponent: rawCard
                    }
                }
            }
        }
    }

    // One list: the player, the two buttons side by side, the camera, the times, the raw item.
    Component {
        id: narrowBody

        ScrollView {
            objectName: "narrowBody"
            contentWidth: availableWidth

            ColumnLayout {
                x: Units.spacingMedium
                width: parent.width - 2 * Units.spacingMedium
                spacing: Units.spacingMedium

                Item {
                    Layout.preferredHeight: Units.spacingHairline
                }
                Loader {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: true
                    Layout.maximumWidth: root.pageState.panelMaxHeight * 16 / 9
                    sourceComponent: playerPanel
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Units.spacingSmall

                    Loader {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        sourceComponent: saveButton
                    }
                    Loader {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        sourceComponent: exportButton
                    }
                }
                Loader {
                    Layout.fillWidth: true
                    sourceComponent: cameraTitle
                }
                Frame {
                    Layout.fillWidth: true
                    padding: Units.spacingMedium
                    background: Rectangle {
                        radius: Units.radiusMedium
                        color: AppTheme.colors.surfaceContainerLow
                    }

                    Loader {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        sourceComponent: timeLines
                    }
                }
                Loader {
                    Layout.fillWidth: true
                    sourceComponent: rawCard
                }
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
