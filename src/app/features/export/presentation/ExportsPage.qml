pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The Exports section: the server's exports with their thumbnails, filtered by camera and a
// search, sorted; a row opens the export player, its menu renames or deletes the export.
Page {
    id: root

    objectName: "exportsPage"

    readonly property ExportsPageState pageState: ExportsPageState {
        services: AppServices
    }
    readonly property int pullDistance: Units.spacingXXLarge + Units.spacingXLarge
    // The row a dialog is about.
    property string pendingId: ""
    property string pendingTitle: ""
    property string pendingCamera: ""
    property string pendingTime: ""
    property string pendingDuration: ""

    function openExport(exportId: string) {
        if (root.pageState.prepareOpen(exportId))
            AppNavigator.open("ExportPlayerPage", { exportId: exportId });
    }
    function askDelete(exportId: string, title: string, camera: string, time: string, duration: string) {
        if (exportId === "")
            return;
        root.pendingId = exportId;
        root.pendingTitle = title;
        root.pendingCamera = camera;
        root.pendingTime = time;
        root.pendingDuration = duration;
        deleteDialog.open();
    }
    function askRename(exportId: string, title: string) {
        if (exportId === "")
            return;
        root.pendingId = exportId;
        root.pendingTitle = title;
        renameField.text = title;
        renameDialog.open();
        renameField.forceActiveFocus();
    }

    // The first frame shows the previous list; the server is asked after it.
    Timer {
        running: true
        interval: 0
        onTriggered: root.pageState.start()
    }

    Connections {
        target: root.pageState
        function onMessage(text: string) {
            snack.show(text);
        }
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Units.spacingMedium
            anchors.rightMargin: Units.spacingSmall
            Item {
                Layout.fillWidth: true
            }
            Label {
                text: qsTrId("exports.title")
                font.pixelSize: Units.fontTitle
                font.bold: true
            }
            Item {
                Layout.fillWidth: true
            }
            BusyIndicator {
                objectName: "exportsBusy"
                visible: root.pageState.busyShown
                running: root.pageState.busyShown
                Layout.preferredWidth: Units.iconMedium
                Layout.preferredHeight: Units.iconMedium
            }
            ToolButton {
                objectName: "exportsRefresh"
                icon.source: "qrc:/qt/qml/App/export_refresh.svg"
                enabled: !root.pageState.busyShown
                ToolTip.visible: hovered
                ToolTip.text: qsTrId("exports.refresh")
                onClicked: root.pageState.refreshAndBurst()
            }
        }
    }

    AdaptivePageContainer {
        anchors.fill: parent
        fill: true
        compactMaxWidth: 760
        mediumMaxWidth: 1180
        wideMaxWidth: 9999

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Column {
                Layout.fillWidth: true
                spacing: Units.spacingCozy
                bottomPadding: Units.spacingCozy
                topPadding: Units.spacingMedium

                Frame {
                    id: filterCard

                    readonly property bool wide: filterCard.width >= 900
                    width: parent.width
                    GridLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        columns: filterCard.wide ? 3 : 2
                        columnSpacing: Units.spacingMedium
                        ComboBox {
                            id: cameraBox

                            objectName: "exportsCamera"
                            Layout.preferredWidth: filterCard.wide ? 250 : -1
                            Layout.fillWidth: !filterCard.wide
                            // The shown name and the key apart: "All" is translated, and a camera
                            // may carry that name too.
                            // Qt 6.4's compiler cannot build a list of entries: this binding stays
                            // interpreted.
                            // qmllint disable compiler type
                            model: [{ key: "", label: qsTrId("exports.all") }].concat(
                                       root.pageState.cameraOptions.map(c => ({ key: c, label: c })))
                            // qmllint enable compiler type
                            textRole: "label"
                            valueRole: "key"
                            // The list marks the camera chosen, also once a refresh has made it anew.
                            currentIndex: cameraBox.count > 0 ? Math.max(0, cameraBox.indexOfValue(root.pageState.camera)) : -1
                            displayText: qsTrId("exports.camera") + ": "
                                         + (root.pageState.camera === "" ? qsTrId("exports.all") : root.pageState.camera)
                            onActivated: index => root.pageState.chooseCamera(cameraBox.valueAt(index))
                        }
                        TextField {
                            id: searchField

                            objectName: "exportsSearch"
                            Layout.fillWidth: true
                            Layout.row: filterCard.wide ? 0 : 1
                            Layout.column: filterCard.wide ? 1 : 0
                            Layout.columnSpan: filterCard.wide ? 1 : 2
                            placeholderText: qsTrId("exports.search")
                            leftPadding: Units.iconMedium + Units.spacingCozy
                            rightPadding: Units.iconMedium + Units.spacingCozy
                            onTextChanged: root.pageState.query = searchField.text
                            Image {
                                anchors.left: parent.left
                                anchors.leftMargin: Units.spacingXSmall
                                anchors.verticalCenter: parent.verticalCenter
                                width: Units.iconSmall
                                height: Units.iconSmall
                                source: "qrc:/qt/qml/App/export_search.svg"
                                opacity: 0.6
                            }
                            ToolButton {
                                objectName: "exportsSearchClear"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                visible: searchField.text.trim() !== ""
                                icon.source: "qrc:/qt/qml/App/export_clear.svg"
                                ToolTip.visible: hovered
                                ToolTip.text: qsTrId("exports.clear")
                                onClicked: searchField.text = ""
                            }
                        }
                        ToolButton {
                            objectName: "exportsSort"
                            Layout.row: 0
                            Layout.column: filterCard.wide ? 2 : 1
                            icon.source: "qrc:/qt/qml/App/export_tune.svg"
                            ToolTip.visible: hovered
                            ToolTip.text: qsTrId("exports.sort")
                            onClicked: sortMenu.popup()
                            AppMenu {
                                id: sortMenu

                                MenuItem {
                                    text: qsTrId("exports.newest")
                                    onTriggered: root.pageState.sort = ExportsPageState.Newest
                                }
                                MenuItem {
                                    text: qsTrId("exports.oldest")
                                    onTriggered: root.pageState.sort = ExportsPageState.Oldest
                                }
                                MenuItem {
                                    text: qsTrId("exports.nameAsc")
                                    onTriggered: root.pageState.sort = ExportsPageState.NameAsc
                                }
                                MenuItem {
                                    text: qsTrId("exports.nameDesc")
                                    onTriggered: root.pageState.sort = ExportsPageState.NameDesc
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "exportsError"
                    visible: root.pageState.errorText !== ""
                    width: parent.width
                    height: errorRow.implicitHeight + 2 * Units.spacingMedium
                    radius: Units.radiusMedium
                    color: AppTheme.colors.errorContainer
                    RowLayout {
                        id: errorRow

                        anchors.fill: parent
                        anchors.margins: Units.spacingMedium
                        Image {
                            source: "qrc:/qt/qml/App/export_error.svg"
                            Layout.preferredWidth: Units.iconSmall
                            Layout.preferredHeight: Units.iconSmall
                        }
                        Label {
                            Layout.fillWidth: true
                            text: root.pageState.errorText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.colors.onErrorContainer
                        }
                    }
                }

                Column {
                    objectName: "exportsEmpty"
                    visible: root.pageState.empty
                    width: parent.width
                    topPadding: Units.spacingXXLarge
                    spacing: Units.spacingMedium
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Units.iconXLarge * 2
                        height: Units.iconXLarge * 2
                        radius: Units.radiusLarge
                        color: AppTheme.colors.surfaceContainerHigh
                        Image {
                            anchors.centerIn: parent
                            source: "qrc:/qt/qml/App/export_collection.svg"
                            width: Units.iconLarge
                            height: Units.iconLarge
                        }
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTrId("exports.empty")
                        font.bold: true
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTrId("exports.pullToRefresh")
                        opacity: 0.7
                    }
                }
            }

            ListView {
                id: list

                objectName: "exportsList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                // No current row: one would have an unseen highlight chase it across the list,
                // redrawing the window while the rows move.
                currentIndex: -1
                model: root.pageState.rows
                spacing: Units.spacingCozy
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                onDragEnded: {
                    if (list.contentY < list.originY - root.pullDistance)
                        root.pageState.refreshAndBurst();
                }
                delegate: Rectangle {
                    id: row

                    required property string exportId
                    required property string title
                    required property string camera
                    required property string timeLine
                    required property string duration
                    required property string thumbKey
                    required property list<string> thumbCandidates

                    objectName: "exportRow_" + row.exportId
                    width: list.width
                    implicitHeight: rowContent.implicitHeight + 2 * Units.spacingMedium
                    radius: Units.radiusLarge
                    color: AppTheme.colors.surfaceContainerLow
                    border.color: AppTheme.colors.outlineVariant

                    MouseArea {
                        objectName: "exportOpen"
                        anchors.fill: parent
                        onClicked: root.openExport(row.exportId)
                    }

                    RowLayout {
                        id: rowContent

                        anchors.fill: parent
                        anchors.margins: Units.spacingMedium
                        spacing: Units.spacingMedium
                        Item {
                            Layout.preferredWidth: 112
                            Layout.preferredHeight: 78
                            Layout.alignment: Qt.AlignTop
                            Rectangle {
                                anchors.fill: parent
                                radius: Units.radiusCozy
                                color: AppTheme.colors.scrim
                                opacity: 0.12
                                visible: thumb.status !== FrigateAuthImage.Ready
                            }
                            Image {
                                anchors.centerIn: parent
                                width: Units.iconLarge
                                height: Units.iconLarge
                                visible: thumb.status !== FrigateAuthImage.Ready
                                // A movie while there is no picture (the export may still be
                                // running), an image while one is on its way.
                                source: thumb.status === FrigateAuthImage.Loading ? "qrc:/qt/qml/App/export_image.svg"
                                                                                  : "qrc:/qt/qml/App/export_movie.svg"
                            }
                            FrigateAuthImage {
                                id: thumb

                                objectName: "exportThumb"
                                anchors.fill: parent
                                radius: Units.radiusCozy
                                services: AppServices
                                candidates: row.thumbCandidates
                                cacheFolder: ImageCache.Exports
                                cacheKey: row.thumbKey

                                // A thumbnail the server made since the last walk shows in the
                                // row already open.
                                Connections {
                                    target: root.pageState
                                    function onRefreshFinished() {
                                        thumb.reload();
                                    }
                                }
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: Units.spacingXSmall
                            RowLayout {
                                Layout.fillWidth: true
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Label {
                                        objectName: "exportTitle"
                                        Layout.fillWidth: true
                                        text: row.title
                                        textFormat: Text.PlainText
                                        font.bold: true
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        objectName: "exportMeta"
                                        visible: row.duration !== ""
                                        text: qsTrId("exports.duration") + " " + row.duration
                                        font.pixelSize: Units.fontCaption
                                        leftPadding: Units.spacingXSmall
                                        rightPadding: Units.spacingXSmall
                                        background: Rectangle {
                                            radius: Units.radiusSmall
                                            color: AppTheme.colors.secondaryContainer
                                        }
                                    }
                                }
                                ToolButton {
                                    objectName: "exportActions"
                                    icon.source: "qrc:/qt/qml/App/export_more.svg"
                                    ToolTip.visible: hovered
                                    ToolTip.text: qsTrId("exports.actions")
                                    onClicked: rowMenu.popup()
                                    AppMenu {
                                        id: rowMenu

                                        MenuItem {
                                            objectName: "exportRename"
                                            text: qsTrId("exports.rename")
                                            onTriggered: root.askRename(row.exportId, row.title)
                                        }
                                        MenuItem {
                                            objectName: "exportDelete"
                                            text: qsTrId("exports.delete")
                                            onTriggered: root.askDelete(row.exportId, row.title, row.camera, row.timeLine, row.duration)
                                        }
                                    }
                                }
                            }
                            RowLayout {
                                visible: row.camera !== ""
                                Image {
                                    source: "qrc:/qt/qml/App/export_camera.svg"
                                    Layout.preferredWidth: Units.iconSmall
                                    Layout.preferredHeight: Units.iconSmall
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: row.camera
                                    textFormat: Text.PlainText
                                    font.pixelSize: Units.fontSmall
                                    elide: Text.ElideRight
                                }
                            }
                            RowLayout {
                                visible: row.timeLine !== ""
                                Image {
                                    source: "qrc:/qt/qml/App/export_clock.svg"
                                    Layout.preferredWidth: Units.iconSmall
                                    Layout.preferredHeight: Units.iconSmall
                                }
                                Label {
                                    objectName: "exportTime"
                                    Layout.fillWidth: true
                                    text: row.timeLine
                                    font.pixelSize: Units.fontSmall
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog

        objectName: "exportsDeleteDialog"
        parent: Overlay.overlay
        title: qsTrId("exports.delete")
        confirmText: qsTrId("exports.delete")
        cancelText: qsTrId("exports.cancel")
        text: "\u201c" + root.pendingTitle + "\u201d"
              + (root.pendingCamera !== "" ? "\n" + qsTrId("exports.camera") + ": " + root.pendingCamera : "")
              + (root.pendingTime !== "" ? "\n" + qsTrId("exports.time") + ": " + root.pendingTime : "")
              + (root.pendingDuration !== "" ? "\n" + qsTrId("exports.duration") + ": " + root.pendingDuration : "")
              + "\n\n" + qsTrId("exports.deleteQuestion")
        onConfirmed: root.pageState.deleteExport(root.pendingId)
    }

    Dialog {
        id: renameDialog

        objectName: "exportsRenameDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTrId("exports.renameTitle")
        width: Math.min(parent ? parent.width - 2 * Units.spacingLarge : 0, Units.dialogWidth)
        TextField {
            id: renameField

            objectName: "exportsRenameField"
            width: parent.width
            placeholderText: qsTrId("exports.friendlyName")
            onAccepted: renameDialog.accept()
        }
        footer: DialogButtonBox {
            Button {
                text: qsTrId("exports.cancel")
                flat: true
                onClicked: renameDialog.reject()
            }
            Button {
                objectName: "exportsRenameSave"
                text: qsTrId("exports.save")
                highlighted: true
                onClicked: renameDialog.accept()
            }
        }
        onAccepted: root.pageState.renameExport(root.pendingId, renameField.text.trim())
    }

    SnackBar {
        id: snack

        objectName: "exportsSnack"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.margins: Units.spacingLarge
        width: Math.min(parent.width - 2 * Units.spacingLarge, Units.dialogWidth)
    }
}
