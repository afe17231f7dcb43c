pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The Review section: one day of the server's activity in four tabs, grouped by hour, with the
// day and time-window bar, filters, the reviewed switch, marking reviewed, open and delete.
Page {
    id: root

    // A ReviewType value: the tab to start on.
    property int initialType: ReviewType.Events
    readonly property ReviewEventsPageState pageState: ReviewEventsPageState {
        services: AppServices
        windowWidth: root.Window.width
        initialType: root.initialType
        onMessage: text => snack.show(text)
        onOpenEvent: eventId => AppNavigator.open("EventDetailPage", {
                "eventId": eventId
            })
        onOpenReview: reviewId => root.openReview(reviewId)
        onOpenPlayback: camera => AppNavigator.open("CameraPlaybackPage", {
                "camera": camera
            })
    }
    readonly property var tabKeys: ["review.tabEvents", "review.tabAlerts", "review.tabDetections", "review.tabMotion"]
    readonly property bool reviewTab: root.pageState.type === ReviewType.Alerts || root.pageState.type === ReviewType.Detections
    readonly property bool listShown: root.pageState.body === ReviewEventsPageState.HourList || root.pageState.body === ReviewEventsPageState.MotionOverview
    readonly property int pullDistance: Units.spacingXXLarge + Units.spacingXLarge
    // Room at the list's right for the hour rail.
    readonly property int railWidth: 74
    // Opened as a page of its own (from a notification) rather than as the shell's section.
    readonly property bool pushed: root.StackView.view !== null && root.StackView.view === AppNavigator.stack
    // The tile the action sheet and the delete dialog act on: its id and source, not its row,
    // which a refresh may give to another item meanwhile.
    property reviewTile actionTile
    // Stands in for the places of a row beyond its tiles.
    property reviewTile noTile

    function openReview(reviewId: string) {
        const detail = AppNavigator.open("ReviewDetailPage", {
            "reviewId": reviewId
        }) as ReviewDetailPage;
        if (detail)
            detail.finished.connect(reviewed => {
                if (reviewed)
                    root.pageState.setReviewedLocal(reviewId);
            });
    }
    function showActions(tile: reviewTile) {
        root.actionTile = tile;
        actionSheet.open();
    }
    // Brings an hour's section near the top (align: the fraction of the list's height left above
    // it), gliding there; an hour without a section leaves the list where it is.
    function scrollToHour(hour: int, align: real) {
        const row = root.pageState.rowOfHour(hour);
        if (row < 0)
            return;
        scrollGlide.stop();
        scrollGlide.row = row;
        scrollGlide.align = align;
        const from = hourList.contentY;
        scrollGlide.to = root.placeRow(row, align);
        hourList.contentY = from;
        scrollGlide.start();
    }
    function placeRow(row: int, align: real): real {
        hourList.positionViewAtIndex(row, ListView.Beginning);
        const last = Math.max(hourList.originY, hourList.originY + hourList.contentHeight - hourList.height);
        hourList.contentY = Math.max(hourList.originY, Math.min(last, hourList.contentY - align * hourList.height));
        return hourList.contentY;
    }
    function openFilters() {
        filterSheet.openWith(root.pageState.allCameras, root.pageState.selectedCameras, root.pageState.allLabels,
                             root.pageState.selectedLabels, root.pageState.type);
    }
    function applyTime() {
        const refusal = root.pageState.setTimeWindow(fromField.text, toField.text);
        if (refusal.length > 0)
            timeError.text = refusal;
        else
            timeSheet.close();
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: root.pushed ? Units.spacingSmall : Units.spacingLarge
            anchors.rightMargin: Units.spacingSmall
            spacing: Units.spacingTiny

            ToolButton {
                objectName: "backButton"
                visible: root.pushed
                icon.source: "qrc:/qt/qml/App/camera_back.svg"
                onClicked: AppNavigator.back()
            }
            Label {
                objectName: "reviewTitle"
                Layout.fillWidth: true
                text: qsTrId("review.title")
                font.pixelSize: Units.fontTitle
                font.bold: true
                elide: Text.ElideRight
            }
            BusyIndicator {
                objectName: "refreshingIndicator"
                visible: root.pageState.refreshing
                running: root.pageState.refreshing
                Layout.preferredWidth: Units.iconLarge
                Layout.preferredHeight: Units.iconLarge
            }
            ToolButton {
                id: filtersButton

                objectName: "filtersButton"
                icon.source: "qrc:/qt/qml/App/settings_filter.svg"
                ToolTip.visible: filtersButton.hovered
                ToolTip.text: qsTrId("review.filters")
                onClicked: root.openFilters()
            }
            ToolButton {
                id: reviewedButton

                objectName: "showReviewedButton"
                visible: root.reviewTab
                icon.source: root.pageState.showReviewed ? "qrc:/qt/qml/App/setup_eye.svg" : "qrc:/qt/qml/App/setup_eye_off.svg"
                ToolTip.visible: reviewedButton.hovered
                ToolTip.text: qsTrId("review.title")
                onClicked: root.pageState.toggleShowReviewed()
            }
            ToolButton {
                id: refreshButton

                objectName: "refreshButton"
                icon.source: "qrc:/qt/qml/App/camera_refresh.svg"
                ToolTip.visible: refreshButton.hovered
                ToolTip.text: qsTrId("review.refresh")
                onClicked: root.pageState.refreshButton()
            }
        }
    }

    AdaptivePageContainer {
        anchors.fill: parent
        fill: true
        compactMaxWidth: 760
        mediumMaxWidth: 1320
        wideMaxWidth: 9999

        ColumnLayout {
            anchors.fill: parent
            spacing: Units.spacingSmall

            // The tabs with their counts; choosing any chip, the selected one too, reloads. A
            // refresh's pill stands at the row's end, clear of the chips and of the list's counts.
            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingSmall

                Flickable {
                    Layout.fillWidth: true
                    Layout.preferredHeight: chips.implicitHeight
                    contentWidth: chips.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true

                    Row {
                        id: chips

                        spacing: Units.spacingSmall

                        Repeater {
                            model: ReviewType.Motion + 1

                            delegate: Button {
                                id: chip

                                required property int index

                                objectName: "chip_" + chip.index
                                checkable: false
                                highlighted: root.pageState.type === chip.index
                                flat: root.pageState.type !== chip.index
                                text: qsTrId(root.tabKeys[chip.index]) + " " + root.pageState.counts[chip.index]
                                onClicked: root.pageState.selectType(chip.index)
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "refreshPill"
                    visible: root.pageState.refreshing && root.pageState.loadedOnce
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: pillRow.implicitWidth + 2 * Units.spacingSmall
                    implicitHeight: pillRow.implicitHeight + Units.spacingSmall
                    radius: height / 2
                    color: AppTheme.colors.surfaceContainerHigh

                    Row {
                        id: pillRow

                        anchors.centerIn: parent
                        spacing: Units.spacingTiny

                        BusyIndicator {
                            width: Units.iconSmall
                            height: Units.iconSmall
                            running: parent.visible
                        }
                        Label {
                            text: qsTrId("review.refresh")
                            font.pixelSize: Units.fontCaption
                        }
                    }
                }
            }

            // The day and the time window.
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: dateBar.implicitHeight + 2 * Units.spacingSmall
                radius: Units.radiusLarge
                color: AppTheme.colors.surfaceContainerLow

                GridLayout {
                    id: dateBar

                    readonly property bool narrow: dateBar.width < 420

                    anchors.fill: parent
                    anchors.margins: Units.spacingSmall
                    columns: dateBar.narrow ? 3 : 4

                    ToolButton {
                        objectName: "prevDayButton"
                        icon.source: "qrc:/qt/qml/App/camera_chevron_left.svg"
                        onClicked: root.pageState.prevDay()
                    }
                    Button {
                        objectName: "dayButton"
                        Layout.fillWidth: true
                        flat: true
                        text: "📅 " + root.pageState.dayText
                        font.capitalization: Font.MixedCase
                        onClicked: datePicker.open()
                    }
                    Button {
                        id: timeChip

                        objectName: "timeChip"
                        Layout.maximumWidth: dateBar.narrow ? 190 : 240
                        Layout.row: dateBar.narrow ? 1 : 0
                        Layout.column: dateBar.narrow ? 0 : 2
                        Layout.columnSpan: dateBar.narrow ? 3 : 1
                        Layout.alignment: Qt.AlignHCenter
                        flat: true
                        text: "🕒 " + qsTrId("review.timeChip").arg(root.pageState.rangeText)
                        onClicked: timeSheet.open()

                        ToolButton {
                            objectName: "clearTimeButton"
                            visible: root.pageState.hasTimeWindow
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "✕"
                            onClicked: root.pageState.clearTimeWindow()
                        }
                    }
                    ToolButton {
                        objectName: "nextDayButton"
                        Layout.row: 0
                        Layout.column: dateBar.narrow ? 2 : 3
                        icon.source: "qrc:/qt/qml/App/camera_chevron_right.svg"
                        onClicked: root.pageState.nextDay()
                    }
                }
            }

            RowLayout {
                objectName: "syncingLine"
                visible: root.pageState.syncing
                Layout.fillWidth: true

                BusyIndicator {
                    running: root.pageState.syncing
                    Layout.preferredWidth: Units.iconMedium
                    Layout.preferredHeight: Units.iconMedium
                }
                Label {
                    text: qsTrId("review.syncing")
                    Layout.fillWidth: true
                }
            }

            // A failed reload keeps the items on screen and says why beside them.
            RowLayout {
                objectName: "refreshErrorLine"
                visible: root.pageState.errorText !== "" && root.pageState.body !== ReviewEventsPageState.Failed && root.pageState.body !== ReviewEventsPageState.Spinner
                Layout.fillWidth: true

                Label {
                    objectName: "refreshErrorText"
                    Layout.fillWidth: true
                    text: "⚠ " + root.pageState.errorText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.colors.error
                    font.pixelSize: Units.fontSmall
                }
                Button {
                    objectName: "refreshRetryButton"
                    flat: true
                    text: qsTrId("review.retry")
                    onClicked: root.pageState.pullRefresh()
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    objectName: "loadingSpinner"
                    anchors.centerIn: parent
                    visible: root.pageState.body === ReviewEventsPageState.Spinner
                    running: visible
                }

                Rectangle {
                    objectName: "errorCard"
                    visible: root.pageState.body === ReviewEventsPageState.Failed
                    anchors.centerIn: parent
                    width: Math.min(parent.width, 720)
                    height: errorColumn.implicitHeight + 2 * Units.spacingLarge
                    radius: Units.radiusLarge
                    color: AppTheme.colors.surfaceContainerLow

                    ColumnLayout {
                        id: errorColumn

                        anchors.fill: parent
                        anchors.margins: Units.spacingLarge
                        spacing: Units.spacingSmall

                        Label {
                            text: "⚠ " + qsTrId("review.failedToLoad")
                            font.bold: true
                        }
                        Label {
                            objectName: "errorMessage"
                            Layout.fillWidth: true
                            text: root.pageState.errorText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.colors.error
                            font.pixelSize: Units.fontSmall
                        }
                        Button {
                            objectName: "retryButton"
                            icon.source: "qrc:/qt/qml/App/camera_refresh.svg"
                            text: qsTrId("review.retry")
                            onClicked: root.pageState.pullRefresh()
                        }
                    }
                }

                ReviewEmptyState {
                    objectName: "emptyState"
                    visible: root.pageState.body === ReviewEventsPageState.Empty
                    anchors.fill: parent
                    type: root.pageState.type
                }

                ListView {
                    id: hourList

                    readonly property int gap: Units.spacingCompact
                    // Space above each hour: wider between the motion overview's sections.
                    readonly property int sectionGap: root.pageState.type === ReviewType.Motion ? Units.spacingLarge : Units.spacingCozy
                    readonly property real tileWidth: (hourList.width - (root.pageState.columns - 1) * hourList.gap) / root.pageState.columns
                    readonly property real tileHeight: hourList.tileWidth / root.pageState.tileAspect

                    objectName: "hourList"
                    visible: root.listShown
                    anchors.fill: parent
                    anchors.rightMargin: root.pageState.type === ReviewType.Motion ? 0 : root.railWidth
                    clip: true
                    // No current row: one would have an unseen highlight chase it across the list,
                    // redrawing the window while the rows move.
                    currentIndex: -1
                    model: root.pageState.rows
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    cacheBuffer: 600
                    onDragEnded: {
                        if (hourList.verticalOvershoot < -root.pullDistance)
                            root.pageState.pullRefresh();
                    }

                    delegate: Item {
                        id: row

                        required property int kind
                        required property string title
                        required property string subtitle
                        required property int count
                        required property int hour
                        // The row's tiles, reviewTile values.
                        required property var tiles
                        required property int tileCount
                        readonly property bool header: row.kind === ReviewRowsModel.Header

                        width: hourList.width
                        height: row.header ? headerPlace.sectionHeight + hourList.sectionGap : hourList.tileHeight + hourList.gap

                        // The section's own grid stays empty: its tiles come as the rows below,
                        // so the view makes only the rows on screen however full an hour is. Rows
                        // of tiles, most of the list, make no section at all.
                        Repeater {
                            id: headerPlace

                            readonly property real sectionHeight: headerPlace.count > 0 ? (headerPlace.itemAt(0) as ReviewHourSection).implicitHeight : 0

                            model: row.header ? 1 : 0

                            ReviewHourSection {
                                objectName: "hourSection_" + row.hour
                                // At the row's bottom: the gap is above it.
                                y: hourList.sectionGap
                                width: row.width
                                title: row.title
                                subtitle: row.subtitle
                                count: row.count
                                columns: root.pageState.columns
                                aspectRatio: root.pageState.tileAspect
                            }
                        }
                        Row {
                            visible: !row.header
                            spacing: hourList.gap

                            // One place per column, so a row that gains or loses a tile keeps
                            // the tiles it had (and their pictures).
                            Repeater {
                                model: row.header ? 0 : root.pageState.columns

                                delegate: ReviewThumbTile {
                                    id: tileView

                                    required property int index
                                    // A row changed in place may hand over its new count before its new tiles.
                                    // Tiles is a list the compiler cannot type.
                                    readonly property reviewTile tile: tileView.index < row.tileCount && tileView.index < row.tiles.length ? row.tiles[tileView.index] : root.noTile // qmllint disable compiler

                                    objectName: tileView.tile.key
                                    visible: tileView.index < row.tileCount
                                    width: hourList.tileWidth
                                    height: hourList.tileHeight
                                    candidates: tileView.tile.candidates
                                    title: tileView.tile.title
                                    subtitle: tileView.tile.subtitle
                                    caption: tileView.tile.caption
                                    compact: root.pageState.compact
                                    onTapped: root.pageState.openTile(tileView.tile)
                                    onLongPressed: root.showActions(tileView.tile)
                                }
                            }
                        }
                    }
                }

                ReviewHourRail {
                    objectName: "hourRail"
                    visible: root.pageState.body === ReviewEventsPageState.HourList
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.margins: Units.spacingXSmall
                    width: implicitWidth
                    startTimes: root.pageState.shownStartTimes
                    onHourTapped: hour => root.scrollToHour(hour, 0.08)
                }
            }

            ReviewMotionHourChart {
                objectName: "motionChart"
                visible: root.pageState.body === ReviewEventsPageState.MotionOverview
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                counts: root.pageState.motionHourCounts
                selectedHour: root.pageState.selectedMotionHour
                onHourPicked: hour => {
                    root.pageState.jumpToMotionHour(hour);
                    root.scrollToHour(hour, 0.05);
                }
            }

            Button {
                id: markButton

                objectName: "markButton"
                visible: root.reviewTab && root.pageState.markOffered
                enabled: !root.pageState.marking
                highlighted: true
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: root.pageState.wide ? 320 : 260
                Layout.preferredHeight: root.pageState.wide ? 44 : 40
                text: root.pageState.marking ? "" : qsTrId("review.markReviewed").arg(root.pageState.markCount)
                onClicked: root.pageState.markVisibleReviewed()

                BusyIndicator {
                    anchors.centerIn: parent
                    visible: root.pageState.marking
                    running: visible
                    height: parent.height * 0.6
                    width: height
                }
            }
        }
    }

    NumberAnimation {
        id: scrollGlide

        property int row: -1
        property real align

        target: hourList
        property: "contentY"
        duration: 260
        easing.type: Easing.OutCubic
        // Rows built on the way may change the estimate the target came from; land exactly.
        onFinished: root.placeRow(scrollGlide.row, scrollGlide.align)
    }

    SnackBar {
        id: snack

        objectName: "snackBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingLarge
    }

    DatePickerDialog {
        id: datePicker

        objectName: "datePicker"
        from: new Date(2020, 0, 1)
        to: new Date(2100, 11, 31)
        selectedDate: root.pageState.dayStart
        onPicked: day => root.pageState.pickDay(day)
    }

    // The time window: both ends in one sheet, refused while the end is before the start.
    BottomSheet {
        id: timeSheet

        objectName: "timeSheet"
        title: qsTrId("review.time")
        onAboutToShow: {
            fromField.text = root.pageState.fromText.length > 0 ? root.pageState.fromText : "00:00";
            toField.text = root.pageState.toText.length > 0 ? root.pageState.toText : "23:59";
            timeError.text = "";
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            Layout.rightMargin: Units.spacingLarge
            columns: 2

            Label {
                text: qsTrId("review.from")
            }
            TextField {
                id: fromField

                objectName: "fromField"
                Layout.fillWidth: true
                inputMethodHints: Qt.ImhTime
                inputMask: "99:99"
            }
            Label {
                text: qsTrId("review.to")
            }
            TextField {
                id: toField

                objectName: "toField"
                Layout.fillWidth: true
                inputMethodHints: Qt.ImhTime
                inputMask: "99:99"
            }
        }
        Label {
            id: timeError

            objectName: "timeError"
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            visible: timeError.text.length > 0
            color: AppTheme.colors.error
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "timeApply"
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: Units.spacingLarge
            highlighted: true
            text: qsTrId("review.apply")
            onClicked: root.applyTime()
        }
    }

    ReviewFilterSheet {
        id: filterSheet

        onFinished: (cameras, labels, type, reset) => {
            if (reset)
                root.pageState.resetFilters();
            else
                root.pageState.applyFilters(cameras, labels, type);
        }
    }

    // Long press on a tile.
    BottomSheet {
        id: actionSheet

        objectName: "actionSheet"

        ItemDelegate {
            objectName: "actionOpen"
            Layout.fillWidth: true
            text: "↗ " + qsTrId("review.open")
            onClicked: {
                actionSheet.close();
                root.pageState.openTile(root.actionTile);
            }
        }
        ItemDelegate {
            objectName: "actionDelete"
            Layout.fillWidth: true
            visible: !root.actionTile.motion
            text: "🗑 " + qsTrId("review.delete")
            M.Material.foreground: AppTheme.colors.error
            onClicked: {
                actionSheet.close();
                deleteDialog.open();
            }
        }
        ItemDelegate {
            objectName: "actionCancel"
            Layout.fillWidth: true
            text: "✕ " + qsTrId("review.cancel")
            onClicked: actionSheet.close()
        }
    }

    ConfirmDialog {
        id: deleteDialog

        objectName: "deleteDialog"
        title: qsTrId("review.delete")
        text: qsTrId("review.deleteConfirm")
        confirmText: qsTrId("review.delete")
        cancelText: qsTrId("review.cancel")
        onConfirmed: root.pageState.deleteTile(root.actionTile)
    }
}
