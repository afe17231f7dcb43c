pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// One detection event in full: its facts and description, the best snapshot with Frigate+, the
// clip and a walk through five key frames. Every opener gets this screen by the event's id.
Page {
    id: root

    required property string eventId

    readonly property EventDetailPageState pageState: EventDetailPageState {
        services: AppServices
        eventId: root.eventId
        windowWidth: root.Window.width
        windowHeight: root.Window.height
    }

    function openImage(address: string) {
        viewer.show(address);
    }
    function editSubLabel() {
        root.pageState.beginSubLabelEdit();
        subLabelDialog.open();
    }

    objectName: "eventDetailPage"
    background: Rectangle {
        color: AppTheme.colors.background
    }

    Connections {
        target: root.pageState

        function onMessage(text: string) {
            snack.show(text);
        }
        function onSubLabelSaveEnded() {
            subLabelDialog.close();
        }
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.elevation: 0

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: Units.spacingSmall
                Layout.rightMargin: Units.spacingSmall

                ToolButton {
                    objectName: "backButton"
                    icon.source: "qrc:/qt/qml/App/event_back.svg"
                    onClicked: AppNavigator.back()
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTrId("event.title")
                    font.pixelSize: Units.fontTitle
                    font.bold: true
                }
                ToolButton {
                    objectName: "refreshButton"
                    icon.source: "qrc:/qt/qml/App/event_refresh.svg"
                    ToolTip.text: qsTrId("event.refresh")
                    ToolTip.visible: hovered
                    onClicked: root.pageState.load()
                }
            }
            TabBar {
                id: tabs

                objectName: "eventTabs"
                Layout.fillWidth: true

                TabButton {
                    objectName: "tabDetails"
                    width: implicitWidth
                    text: qsTrId("event.tabDetails")
                    icon.source: "qrc:/qt/qml/App/event_info.svg"
                    display: AbstractButton.TextUnderIcon
                }
                TabButton {
                    objectName: "tabSnapshot"
                    width: implicitWidth
                    text: qsTrId("event.tabSnapshot")
                    icon.source: "qrc:/qt/qml/App/event_photo.svg"
                    display: AbstractButton.TextUnderIcon
                }
                TabButton {
                    objectName: "tabVideo"
                    width: implicitWidth
                    text: qsTrId("event.tabVideo")
                    icon.source: "qrc:/qt/qml/App/event_video.svg"
                    display: AbstractButton.TextUnderIcon
                }
                TabButton {
                    objectName: "tabLifecycle"
                    width: implicitWidth
                    text: qsTrId("event.tabLifecycle")
                    icon.source: "qrc:/qt/qml/App/event_timeline.svg"
                    display: AbstractButton.TextUnderIcon
                }
            }
        }
    }

    AdaptivePageContainer {
        anchors.fill: parent
        compactMaxWidth: 720
        mediumMaxWidth: 1220
        wideMaxWidth: 1400
        fill: true

        BusyIndicator {
            objectName: "loadingRing"
            anchors.centerIn: parent
            running: root.pageState.body === EventDetailPageState.Loading
            visible: running
        }
        ColumnLayout {
            objectName: "errorView"
            anchors.centerIn: parent
            width: Math.min(parent.width, 520)
            visible: root.pageState.body === EventDetailPageState.Failed
            spacing: Units.spacingMedium

            Label {
                Layout.fillWidth: true
                text: qsTrId("event.loadFailed")
                font.pixelSize: Units.fontHeadline
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                objectName: "errorText"
                Layout.fillWidth: true
                text: root.pageState.errorText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "retryButton"
                Layout.alignment: Qt.AlignHCenter
                highlighted: true
                text: qsTrId("event.retry")
                icon.source: "qrc:/qt/qml/App/event_refresh.svg"
                onClicked: root.pageState.load()
            }
        }
        StackLayout {
            objectName: "eventTabPages"
            anchors.fill: parent
            currentIndex: tabs.currentIndex
            visible: root.pageState.body === EventDetailPageState.Ready

            EventDetailsTab {
                objectName: "detailsTab"
                pageState: root.pageState
                onOpenImage: address => root.openImage(address)
                onEditSubLabel: root.editSubLabel()
            }
            EventSnapshotTab {
                objectName: "snapshotTab"
                pageState: root.pageState
                onOpenImage: address => root.openImage(address)
            }
            Item {
                objectName: "videoTab"

                // The clip's failures stay inside this area; the other tabs keep working.
                EventClipView {
                    anchors.fill: parent
                    anchors.topMargin: Units.spacingMedium
                    eventId: root.eventId
                    clipAvailable: root.pageState.clipAvailable
                }
            }
            EventLifecycleTab {
                objectName: "lifecycleTab"
                pageState: root.pageState
                onOpenImage: address => root.openImage(address)
            }
        }
    }

    EventImageViewer {
        id: viewer

        onImageShown: bytes => root.pageState.cacheImageBytes(bytes)
    }

    Dialog {
        id: subLabelDialog

        objectName: "subLabelDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 2 * Units.spacingXLarge : 0, 420)
        modal: true
        title: qsTrId("event.editSubLabel")
        // Qt 6.4's compiler has no "|" of two enums.
        closePolicy: root.pageState.savingSubLabel ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside // qmllint disable compiler
        onOpened: subLabelField.forceActiveFocus()

        TextField {
            id: subLabelField

            objectName: "subLabelField"
            anchors.left: parent.left
            anchors.right: parent.right
            placeholderText: qsTrId("event.subLabelHint")
            text: root.pageState.subLabelText
            onTextChanged: root.pageState.subLabelText = subLabelField.text
            onAccepted: root.pageState.saveSubLabel()
        }
        footer: DialogButtonBox {
            Button {
                objectName: "subLabelCancel"
                flat: true
                text: qsTrId("event.cancel")
                enabled: !root.pageState.savingSubLabel
                onClicked: subLabelDialog.close()
            }
            Button {
                objectName: "subLabelSave"
                highlighted: true
                text: qsTrId("event.save")
                icon.source: root.pageState.savingSubLabel ? "" : "qrc:/qt/qml/App/event_save.svg"
                enabled: !root.pageState.savingSubLabel
                onClicked: root.pageState.saveSubLabel()
            }
        }
    }

    SnackBar {
        id: snack

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingLarge
        z: 10
    }
}
