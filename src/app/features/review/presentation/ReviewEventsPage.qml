pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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
        localizations: AppLocalizations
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
    readonly property int railWidth: 74
    property int actionIndex: -1
    property bool actionIsMotion: false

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
    function showActions(index: int, motion: bool) {
        root.actionIndex = index;
        root.actionIsMotion = motion;
        actionSheet.open();
    }
    function scrollToHour(hour: int) {
        const row = root.pageState.rowOfHour(hour);
        if (row >= 0)
            hourList.positionViewAtIndex(row, ListView.Beginning);
    }
    function openFilters() {
        root.pageState.beginFilterEdit();
        filterSheet.open();
    }
    function applyTime() {
        const refusal = root.pageState.setTimeWindow(fromField.text, toField.text);
        if (refusal.length > 0)
            timeError.text = refusal;
        else
            timeSheet.close();
    }

    Component.onCompleted: root.pageState.start()

    component TileCard: Rectangle {
        id: card

        required property reviewTile tile

        objectName: card.tile.key
        radius: Units.radiusMedium
        color: AppTheme.colors.surfaceContainer
        clip: true

        ReviewCoverThumb {
            anchors.fill: parent
            candidates: card.tile.candidates
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: captionColumn.implicitHeight + 2 * Units.spacingSmall
            color: AppTheme.colors.scrim
            opacity: 0.55
        }
        ColumnLayout {
            id: captionColumn

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Units.spacingSmall
            spacing: 0

            Label {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: card.tile.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.colors.inverseOnSurface
                font.bold: true
                font.pixelSize: Units.fontSmall
            }
            RowLayout {
                Layout.fillWidth: true

                Label {
                    objectName: "tileTime"
                    Layout.fillWidth: true
                    text: card.tile.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.colors.inverseOnSurface
                    font.pixelSize: Units.fontCaption
                }
                Label {
                    objectName: "tileCaption"
                    text: card.tile.caption
                    textFormat: Text.PlainText
                    color: AppTheme.colors.inverseOnSurface
                    font.pixelSize: Units.fontCaption
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.pageState.openTile(card.tile.index)
            onPressAndHold: root.showActions(card.tile.index, card.tile.motion)
        }
    }

    header: ToolBar {
        Material.background: AppTheme.colors.surface
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Units.spacingLarge
            anchors.rightMargin: Units.spacingSmall
            spacing: Units.spacingTiny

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
                text: "⛃"
                ToolTip.visible: filtersButton.hovered
                ToolTip.text: qsTrId("review.filters")
                onClicked: root.openFilters()
            }
            ToolButton {
                id: reviewedButton

                objectName: "showReviewedButton"
                visible: root.reviewTab
                text: root.pageState.showReviewed ? "👁" : "◌"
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

            // The tabs with their counts; choosing any chip, the selected one too, reloads.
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

            // Motion per hour; a placeholder for the chart, a bar per hour that jumps to it.
            Row {
                objectName: "motionChart"
                visible: root.pageState.type === ReviewType.Motion && root.listShown
                Layout.fillWidth: true
                Layout.preferredHeight: Units.spacingXXLarge
                spacing: Units.spacingHairline

                Repeater {
                    model: 24

                    delegate: Item {
                        id: bar

                        required property int index
                        readonly property int value: root.pageState.motionHourCounts[bar.index]

                        width: (parent.width - 23 * Units.spacingHairline) / 24
                        height: parent.height

                        Rectangle {
                            anchors.fill: parent
                            visible: bar.index === root.pageState.selectedMotionHour
                            color: AppTheme.colors.primaryContainer
                        }

                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: bar.value > 0 ? Math.max(Units.spacingHairline, parent.height * Math.min(1, bar.value / 20)) : 0
                            color: AppTheme.colors.primary
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                root.pageState.jumpToMotionHour(bar.index);
                                root.scrollToHour(bar.index);
                            }
                        }
                    }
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

                Label {
                    objectName: "emptyText"
                    visible: root.pageState.body === ReviewEventsPageState.Empty
                    anchors.centerIn: parent
                    text: qsTrId("review.empty")
                    opacity: 0.7
                }

                ListView {
                    id: hourList

                    readonly property int gap: Units.spacingSmall
                    readonly property real tileWidth: (hourList.width - (root.pageState.columns - 1) * hourList.gap) / root.pageState.columns
                    readonly property real tileHeight: hourList.tileWidth / root.pageState.tileAspect

                    objectName: "hourList"
                    visible: root.listShown
                    anchors.fill: parent
                    anchors.rightMargin: root.pageState.type === ReviewType.Motion ? 0 : root.railWidth
                    clip: true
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
                        required property int firstTile
                        required property int tileCount
                        readonly property bool header: row.kind === ReviewRowsModel.Header

                        width: hourList.width
                        height: row.header ? headerRow.implicitHeight + Units.spacingLarge : hourList.tileHeight + hourList.gap

                        RowLayout {
                            id: headerRow

                            visible: row.header
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: Units.spacingSmall

                            Label {
                                objectName: "hourTitle"
                                text: row.title
                                font.bold: true
                                font.pixelSize: Units.fontBody
                            }
                            Label {
                                objectName: "hourSubtitle"
                                Layout.fillWidth: true
                                text: row.subtitle
                                textFormat: Text.PlainText
                                opacity: 0.7
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "hourCount"
                                text: row.count
                                opacity: 0.7
                            }
                        }
                        Row {
                            visible: !row.header
                            spacing: hourList.gap

                            Repeater {
                                model: row.header ? 0 : row.tileCount

                                delegate: TileCard {
                                    required property int index

                                    width: hourList.tileWidth
                                    height: hourList.tileHeight
                                    tile: root.pageState.tileAt(row.firstTile + index)
                                }
                            }
                        }
                    }

                    Rectangle {
                        objectName: "refreshPill"
                        visible: root.pageState.refreshing && root.pageState.loadedOnce
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: Units.spacingSmall
                        width: pillRow.implicitWidth + 2 * Units.spacingSmall
                        height: pillRow.implicitHeight + Units.spacingSmall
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

                // A placeholder for the hour rail: one button per listed hour.
                Column {
                    objectName: "hourRail"
                    visible: root.listShown && root.pageState.type !== ReviewType.Motion
                    anchors.right: parent.right
                    anchors.top: parent.top
                    width: root.railWidth - Units.spacingSmall
                    spacing: Units.spacingHairline

                    Repeater {
                        model: root.listShown ? root.pageState.listedHours : []

                        delegate: ToolButton {
                            id: railHour

                            required property int modelData

                            width: parent.width
                            text: railHour.modelData
                            font.pixelSize: Units.fontCaption
                            onClicked: root.scrollToHour(railHour.modelData)
                        }
                    }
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

    // A placeholder filter sheet: a switch per camera and per label.
    BottomSheet {
        id: filterSheet

        objectName: "filterSheet"
        title: qsTrId("review.filters")

        Label {
            Layout.leftMargin: Units.spacingLarge
            text: qsTrId("review.cameras")
            font.bold: true
        }
        Repeater {
            model: root.pageState.allCameras

            delegate: Switch {
                id: cameraSwitch

                required property string modelData

                objectName: "cameraSwitch_" + cameraSwitch.modelData
                Layout.leftMargin: Units.spacingLarge
                text: cameraSwitch.modelData
                checked: root.pageState.draftCameras.indexOf(cameraSwitch.modelData) >= 0
                onToggled: root.pageState.setDraftCamera(cameraSwitch.modelData, cameraSwitch.checked)
            }
        }
        Label {
            Layout.leftMargin: Units.spacingLarge
            text: qsTrId("review.labels")
            font.bold: true
        }
        Repeater {
            model: root.pageState.allLabels

            delegate: Switch {
                id: labelSwitch

                required property string modelData

                objectName: "labelSwitch_" + labelSwitch.modelData
                Layout.leftMargin: Units.spacingLarge
                text: labelSwitch.modelData
                checked: root.pageState.draftLabels.indexOf(labelSwitch.modelData) >= 0
                onToggled: root.pageState.setDraftLabel(labelSwitch.modelData, labelSwitch.checked)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            Layout.rightMargin: Units.spacingLarge

            Button {
                objectName: "filterReset"
                flat: true
                text: qsTrId("review.reset")
                onClicked: {
                    filterSheet.close();
                    root.pageState.resetFilters();
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "filterApply"
                highlighted: true
                text: qsTrId("review.apply")
                onClicked: {
                    filterSheet.close();
                    root.pageState.applyDraftFilters();
                }
            }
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
                root.pageState.openTile(root.actionIndex);
            }
        }
        ItemDelegate {
            objectName: "actionDelete"
            Layout.fillWidth: true
            visible: !root.actionIsMotion
            text: "🗑 " + qsTrId("review.delete")
            Material.foreground: AppTheme.colors.error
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
        onConfirmed: root.pageState.deleteTile(root.actionIndex)
    }
}
