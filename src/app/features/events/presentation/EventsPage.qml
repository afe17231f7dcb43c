pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Dialogs
import QtQuick.Layouts
import App

// The Explore section: the server's events as a grid of tiles, newest first, narrowed by camera,
// day and label; pulling down, the refresh button and a 15 s timer (only while nothing covers the
// page) reload it. A tap opens the event, a long press deletes it; the search button recognises a
// face in a picked picture.
Page {
    id: root

    property int baseDepth: 0
    property bool detailOpen: false
    readonly property bool popupOpen: cameraSheet.visible || deleteSheet.visible || faceSheet.visible
                                      || datePicker.visible || fileDialog.visible
    readonly property EventsPageState pageState: EventsPageState {
        services: AppServices
        windowWidth: root.Window.width
        windowHeight: root.Window.height
        popupOpen: root.popupOpen
    }
    readonly property int pullDistance: Units.spacingXXLarge + Units.spacingXLarge

    objectName: "eventsPage"
    Component.onCompleted: root.baseDepth = AppNavigator.depth

    function openDetail(eventId: string) {
        if (AppNavigator.open("EventDetailPage", {
                "eventId": eventId
            }))
            root.detailOpen = true;
    }
    function askDelete(eventId: string) {
        if (root.pageState.prepareDelete(eventId))
            deleteSheet.open();
    }
    function searchFace() {
        if (root.pageState.beginSearch())
            fileDialog.open();
    }

    Connections {
        target: AppNavigator

        function onDepthChanged() {
            if (root.detailOpen && AppNavigator.depth <= root.baseDepth) {
                root.detailOpen = false;
                root.pageState.detailClosed();
            }
        }
    }
    Connections {
        target: root.pageState

        function onCameraSheetReady() {
            cameraSheet.open();
        }
        function onFaceResultReady() {
            faceSheet.open();
        }
        function onMessage(text: string) {
            snack.show(text);
        }
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Units.spacingLarge
            anchors.rightMargin: Units.spacingSmall
            spacing: Units.spacingTiny

            Label {
                objectName: "exploreTitle"
                Layout.fillWidth: true
                text: qsTrId("explore.title")
                font.pixelSize: Units.fontTitle
                font.bold: true
                elide: Text.ElideRight
            }
            ToolButton {
                id: searchButton

                objectName: "faceSearchButton"
                enabled: !root.pageState.searching
                icon.source: root.pageState.searching ? "" : "qrc:/qt/qml/App/explore_search.svg"
                ToolTip.visible: searchButton.hovered
                ToolTip.text: qsTrId("explore.search")
                onClicked: root.searchFace()

                BusyIndicator {
                    anchors.centerIn: parent
                    width: Units.iconXLarge
                    height: Units.iconXLarge
                    visible: root.pageState.searching
                    running: visible
                }
            }
            ToolButton {
                id: refreshButton

                objectName: "refreshButton"
                enabled: !root.pageState.refreshing
                icon.source: root.pageState.refreshing ? "" : "qrc:/qt/qml/App/explore_refresh.svg"
                ToolTip.visible: refreshButton.hovered
                ToolTip.text: qsTrId("explore.refresh")
                onClicked: root.pageState.refresh()

                BusyIndicator {
                    anchors.centerIn: parent
                    width: Units.iconXLarge
                    height: Units.iconXLarge
                    visible: root.pageState.refreshing
                    running: visible
                }
            }
        }
    }

    AdaptivePageContainer {
        id: container

        anchors.fill: parent
        fill: true
        compactMaxWidth: 760
        mediumMaxWidth: 1600
        wideMaxWidth: 1800

        ExploreTopBar {
            id: topBar

            objectName: "exploreTopBar"
            width: parent.width
            pageState: root.pageState
            onCameraPillClicked: root.pageState.openCameraSheet()
            onDatePillClicked: {
                datePicker.from = root.pageState.pickerFrom;
                datePicker.to = root.pageState.pickerTo;
                datePicker.selectedDate = root.pageState.pickerStart;
                datePicker.open();
            }
        }

        Rectangle {
            id: errorCard

            objectName: "errorCard"
            anchors.top: topBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: root.pageState.spacing
            visible: root.pageState.errorText.length > 0
            height: errorCard.visible ? errorColumn.implicitHeight + 2 * Units.spacingLarge : 0
            radius: Units.radiusMedium
            color: AppTheme.colors.errorContainer

            ColumnLayout {
                id: errorColumn

                anchors.fill: parent
                anchors.margins: Units.spacingLarge
                spacing: Units.spacingSmall

                Image {
                    Layout.alignment: Qt.AlignHCenter
                    source: "qrc:/qt/qml/App/explore_error.svg"
                    sourceSize.width: Units.iconXLarge
                    sourceSize.height: Units.iconXLarge
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTrId("loadFailed")
                    font.bold: true
                    color: AppTheme.colors.onErrorContainer
                }
                Label {
                    objectName: "errorText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.pageState.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.colors.onErrorContainer
                }
                Button {
                    objectName: "retryButton"
                    Layout.alignment: Qt.AlignHCenter
                    highlighted: true
                    icon.source: "qrc:/qt/qml/App/explore_refresh.svg"
                    text: qsTrId("retry")
                    onClicked: root.pageState.refresh()
                }
            }
        }

        GridView {
            id: grid

            readonly property int gap: root.pageState.spacing
            readonly property real tileWidth: Math.max(1, (grid.width - grid.gap) / root.pageState.columns - grid.gap)

            objectName: "eventGrid"
            anchors.top: errorCard.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            // Scrolls even when short, so that pulling down always works.
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragAndOvershootBounds
            leftMargin: grid.gap
            topMargin: grid.gap
            bottomMargin: root.pageState.bottomInset
            cellWidth: grid.tileWidth + grid.gap
            cellHeight: grid.tileWidth / root.pageState.tileAspect + grid.gap
            // No current row: one would have an unseen highlight chase it across the list,
            // redrawing the window while the rows move.
            currentIndex: -1
            model: root.pageState.body === EventsPageState.Loading ? null : root.pageState.events
            onDragEnded: {
                if (grid.verticalOvershoot < -root.pullDistance)
                    root.pageState.refresh();
            }

            delegate: Item {
                id: cell

                required property string eventId
                required property string cameraText
                required property string timeText
                required property string durationText
                required property string scoreText
                required property bool hasClip
                required property string subLabel
                required property list<string> candidates
                required property bool deleting

                width: grid.cellWidth
                height: grid.cellHeight

                EventTile {
                    width: grid.tileWidth
                    height: cell.height - grid.gap
                    eventId: cell.eventId
                    cameraText: cell.cameraText
                    timeText: cell.timeText
                    durationText: cell.durationText
                    scoreText: cell.scoreText
                    hasClip: cell.hasClip
                    subLabel: cell.subLabel
                    candidates: cell.candidates
                    deleting: cell.deleting
                    onOpened: id => root.openDetail(id)
                    onDeleteAsked: id => root.askDelete(id)
                }
            }

            BusyIndicator {
                objectName: "pullIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                y: -height
                running: root.pageState.refreshing
                visible: root.pageState.refreshing
            }
        }

        Rectangle {
            id: reloading

            objectName: "reloadingLabel"
            visible: root.pageState.refreshing && root.pageState.loadedOnce
            anchors.right: grid.right
            anchors.bottom: grid.bottom
            anchors.margins: root.pageState.spacing
            width: reloadingRow.implicitWidth + 2 * Units.spacingMedium
            height: reloadingRow.implicitHeight + Units.spacingSmall
            radius: height / 2
            color: AppTheme.colors.surfaceContainerHigh

            Row {
                id: reloadingRow

                anchors.centerIn: parent
                spacing: Units.spacingSmall

                BusyIndicator {
                    width: Units.iconSmall
                    height: Units.iconSmall
                    running: reloading.visible
                }
                Label {
                    text: qsTrId("explore.refresh")
                }
            }
        }
        BusyIndicator {
            objectName: "firstLoadSpinner"
            anchors.centerIn: grid
            visible: root.pageState.body === EventsPageState.Loading
            running: visible
        }
        ColumnLayout {
            objectName: "noEventsPlaceholder"
            anchors.centerIn: grid
            width: grid.width - 2 * Units.spacingXLarge
            // A failed load is no empty day: the error card says what happened.
            visible: root.pageState.body === EventsPageState.Empty && root.pageState.errorText.length === 0
            spacing: Units.spacingSmall

            Image {
                Layout.alignment: Qt.AlignHCenter
                source: "qrc:/qt/qml/App/explore_eventbusy.svg"
                sourceSize.width: Units.spacingXXLarge
                sourceSize.height: Units.spacingXXLarge
                opacity: 0.6
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: qsTrId("noEvents")
                font.pixelSize: Units.fontTitle
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("noEventsHint")
                wrapMode: Text.Wrap
                opacity: 0.7
            }
        }
    }

    SnackBar {
        id: snack

        objectName: "exploreSnack"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingLarge
    }
    ExploreCameraSheet {
        id: cameraSheet

        pageState: root.pageState
    }
    ExploreDeleteSheet {
        id: deleteSheet

        pageState: root.pageState
    }
    ExploreFaceSheet {
        id: faceSheet

        pageState: root.pageState
    }
    DatePickerDialog {
        id: datePicker

        objectName: "exploreDatePicker"
        onPicked: day => root.pageState.pickDay(day.getFullYear(), day.getMonth() + 1, day.getDate())
    }
    FileDialog {
        id: fileDialog

        objectName: "faceFileDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"]
        onAccepted: root.pageState.searchByImage(fileDialog.selectedFile)
        onRejected: root.pageState.searchCancelled()
    }
}
