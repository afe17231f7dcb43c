pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The server's face library: a card per face with its training images; faces are added through
// a three-step dialog, renamed, or emptied of their images from a card's menu.
Page {
    id: root

    objectName: "faceLibraryPage"

    readonly property FaceLibraryPageState pageState: FaceLibraryPageState {
        services: AppServices
        windowWidth: root.Window.width
    }
    readonly property real windowWidth: root.Window.width
    readonly property bool narrow: !ResponsiveLayout.isTablet(root.windowWidth)
    readonly property int columns: ResponsiveLayout.isDesktop(root.windowWidth) ? 3 : (root.narrow ? 1 : 2)
    // The face a dialog is about.
    property string pendingName: ""

    function openAddDialog() {
        addDialog.open();
    }
    function openRename(name: string) {
        root.pendingName = name;
        renameField.text = name;
        renameDialog.open();
        renameField.forceActiveFocus();
    }
    function askDelete(name: string) {
        root.pageState.requestDelete(name);
    }

    Connections {
        target: root.pageState
        function onMessage(text: string) {
            snack.show(text);
        }
        function onFailed(text: string) {
            snack.showError(text);
        }
        function onConfirmDelete(name: string, question: string) {
            root.pendingName = name;
            deleteDialog.text = question;
            deleteDialog.open();
        }
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface
        RowLayout {
            anchors.fill: parent
            spacing: Units.spacingSmall

            ToolButton {
                objectName: "facesBack"
                icon.source: "qrc:/qt/qml/App/face_back.svg"
                onClicked: AppNavigator.back()
            }
            Label {
                Layout.fillWidth: true
                text: qsTrId("faces.title")
                elide: Text.ElideRight
                font.pixelSize: Units.fontTitle
                font.bold: true
            }
            BusyIndicator {
                visible: root.pageState.reloading
                running: visible
                Layout.preferredWidth: Units.iconMedium
                Layout.preferredHeight: Units.iconMedium
            }
            ToolButton {
                objectName: "facesRefresh"
                icon.source: "qrc:/qt/qml/App/face_refresh.svg"
                ToolTip.visible: hovered
                ToolTip.text: qsTrId("faces.refresh")
                onClicked: root.pageState.reload()
            }
        }
    }

    BusyIndicator {
        objectName: "facesFirstLoad"
        anchors.centerIn: parent
        visible: root.pageState.status === FaceLibraryPageState.FirstLoad
        running: visible
    }

    AdaptivePageContainer {
        id: container

        anchors.fill: parent
        fill: true
        compactMaxWidth: 760
        mediumMaxWidth: 1180
        wideMaxWidth: 1380
        visible: root.pageState.status === FaceLibraryPageState.Ready

        Flickable {
            id: gridScroll

            objectName: "facesGrid"
            readonly property real cardWidth: (gridScroll.width - (root.columns - 1) * Units.spacingCozy) / root.columns
            readonly property real cardHeight: gridScroll.cardWidth / (root.narrow ? 1.38 : 1.08)

            anchors.fill: parent
            clip: true
            contentHeight: grid.height + Units.spacingXXLarge * 3
            ScrollBar.vertical: ScrollBar {}

            Flow {
                id: grid

                y: Units.spacingMedium
                width: gridScroll.width
                spacing: Units.spacingCozy

                Repeater {
                    model: root.pageState.faces

                    FaceCard {
                        required property string name
                        required property int count
                        required property list<string> thumbnails

                        faceName: name
                        imageCount: count
                        urls: thumbnails
                        narrow: root.narrow
                        width: gridScroll.cardWidth
                        height: gridScroll.cardHeight
                        onRenameRequested: root.openRename(name)
                        onDeleteRequested: root.askDelete(name)
                    }
                }
            }
        }
    }

    component FullPageState: ColumnLayout {
        id: fullState

        property string iconSource: ""
        property string title: ""
        property string line: ""
        default property alias buttons: buttonRow.data

        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Units.spacingXLarge, 420)
        spacing: Units.spacingMedium

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: Units.iconXLarge * 3
            implicitHeight: Units.iconXLarge * 3
            radius: Units.radiusLarge
            color: AppTheme.colors.primaryContainer
            IconImage {
                anchors.centerIn: parent
                width: Units.iconXLarge * 1.5
                height: width
                source: fullState.iconSource
                color: AppTheme.colors.onPrimaryContainer
            }
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: fullState.title
            font.pixelSize: Units.fontTitle
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "fullStateLine"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: fullState.line
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        RowLayout {
            id: buttonRow

            Layout.alignment: Qt.AlignHCenter
            spacing: Units.spacingMedium
        }
    }

    FullPageState {
        objectName: "facesEmpty"
        visible: root.pageState.status === FaceLibraryPageState.Empty
        iconSource: "qrc:/qt/qml/App/face_person.svg"
        title: qsTrId("faces.emptyTitle")
        line: qsTrId("faces.emptyHint")
        Button {
            objectName: "emptyAddFace"
            highlighted: true
            icon.source: "qrc:/qt/qml/App/face_person_add.svg"
            text: qsTrId("faces.add")
            onClicked: root.openAddDialog()
        }
    }
    FullPageState {
        objectName: "facesError"
        visible: root.pageState.status === FaceLibraryPageState.Failed
        iconSource: "qrc:/qt/qml/App/face_error.svg"
        title: qsTrId("faces.errorTitle")
        line: root.pageState.errorLine
        Button {
            objectName: "facesRetry"
            highlighted: true
            icon.source: "qrc:/qt/qml/App/face_refresh.svg"
            text: qsTrId("faces.retry")
            onClicked: root.pageState.reload()
        }
    }
    FullPageState {
        objectName: "facesDisabled"
        visible: root.pageState.status === FaceLibraryPageState.Disabled
        iconSource: "qrc:/qt/qml/App/face_person.svg"
        title: qsTrId("faces.offTitle")
        line: qsTrId("faces.offLine")
        Button {
            objectName: "facesDisabledBack"
            flat: true
            icon.source: "qrc:/qt/qml/App/face_back.svg"
            text: qsTrId("faces.back")
            onClicked: AppNavigator.back()
        }
        Button {
            objectName: "facesDisabledRefresh"
            highlighted: true
            icon.source: "qrc:/qt/qml/App/face_refresh.svg"
            text: qsTrId("faces.refresh")
            onClicked: root.pageState.reload()
        }
    }

    RoundButton {
        objectName: "addFaceButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingLarge
        visible: root.pageState.canAdd
        highlighted: true
        radius: Units.radiusLarge
        leftPadding: Units.spacingLarge
        rightPadding: Units.spacingLarge
        icon.source: "qrc:/qt/qml/App/face_person_add.svg"
        text: qsTrId("faces.add")
        onClicked: root.openAddDialog()
    }

    AddFaceDialog {
        id: addDialog

        onAdded: root.pageState.reload()
    }

    Dialog {
        id: renameDialog

        objectName: "renameFaceDialog"
        modal: true
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Units.spacingLarge, Units.dialogWidth)
        title: qsTrId("faces.renameTitle")

        RowLayout {
            width: parent.width
            spacing: Units.spacingSmall
            IconImage {
                source: "qrc:/qt/qml/App/face_edit.svg"
                color: AppTheme.colors.onSurfaceVariant
                Layout.preferredWidth: Units.iconMedium
                Layout.preferredHeight: Units.iconMedium
            }
            TextField {
                id: renameField

                objectName: "renameField"
                Layout.fillWidth: true
                placeholderText: qsTrId("faces.renameHint")
                onAccepted: renameDialog.accept()
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "renameCancel"
                flat: true
                text: qsTrId("faces.cancel")
                onClicked: renameDialog.reject()
            }
            Button {
                objectName: "renameSave"
                highlighted: true
                text: qsTrId("faces.save")
                onClicked: renameDialog.accept()
            }
        }
        onAccepted: root.pageState.rename(root.pendingName, renameField.text)
    }

    ConfirmDialog {
        id: deleteDialog

        objectName: "deleteFaceDialog"
        title: qsTrId("faces.deleteAll")
        confirmText: qsTrId("faces.delete")
        cancelText: qsTrId("faces.cancel")
        onConfirmed: root.pageState.deleteAll(root.pendingName)
    }

    SnackBar {
        id: snack

        objectName: "facesSnack"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingLarge
    }
}
