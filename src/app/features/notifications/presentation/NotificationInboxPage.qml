pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The stored notifications in five tabs: read marks, deleting by swipe or context menu,
// clearing a tab or everything, and opening what an item is about.
Page {
    id: root

    objectName: "notificationInboxPage"

    readonly property NotificationInboxPageState pageState: NotificationInboxPageState {
        services: AppServices
        onMessage: text => snack.show(text)
    }
    property bool readMarked: false
    // The item the context menu acts on, by id.
    property string menuItemId: ""
    readonly property MenuItem clearCurrentItem: MenuItem {
        objectName: "clearCurrent"
        icon.source: "qrc:/qt/qml/App/notify_clean.svg"
        text: root.pageState.clearTitle(tabs.currentIndex)
        onTriggered: root.confirmClear(tabs.currentIndex)
    }

    function kindIcon(kind: int): string {
        switch (kind) {
        case NotificationInboxPageState.EventKind:
            return "qrc:/qt/qml/App/notify_event.svg";
        case NotificationInboxPageState.AlertKind:
            return "qrc:/qt/qml/App/notify_alert.svg";
        case NotificationInboxPageState.DetectionKind:
            return "qrc:/qt/qml/App/notify_detection.svg";
        default:
            return "qrc:/qt/qml/App/notify_bell.svg";
        }
    }
    function confirmClear(tab: int) {
        clearDialog.tab = tab;
        clearDialog.open();
    }

    // What was stored when the page first showed counts as seen; later arrivals stay unread.
    FrameSwapWatch {
        window: root.Window.window
        enabled: !root.readMarked && root.pageState.body === NotificationInboxPageState.Lists
        onSwapped: {
            root.readMarked = true;
            root.pageState.markAllRead();
        }
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingSmall

                ToolButton {
                    objectName: "backButton"
                    icon.source: "qrc:/qt/qml/App/camera_back.svg"
                    onClicked: AppNavigator.back()
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTrId("notify.inboxTitle")
                    elide: Text.ElideRight
                    font.pixelSize: Units.fontTitle
                    font.bold: true
                }
                ToolButton {
                    id: menuButton

                    objectName: "clearMenuButton"
                    icon.source: "qrc:/qt/qml/App/notify_more.svg"
                    ToolTip.visible: menuButton.hovered
                    ToolTip.text: qsTrId("notify.clear")
                    onClicked: clearMenu.popup(menuButton, 0, menuButton.height)

                    AppMenu {
                        id: clearMenu

                        objectName: "clearMenu"
                        // Built for the tab that is current when the menu opens.
                        // Qt 6.4's compiler has no block-scoped const.
                        onAboutToShow: { // qmllint disable compiler
                            const wanted = tabs.currentIndex !== NotificationInboxPageState.All;
                            const has = clearMenu.itemAt(0) === root.clearCurrentItem;
                            if (wanted && !has)
                                clearMenu.insertItem(0, root.clearCurrentItem);
                            else if (!wanted && has)
                                clearMenu.takeItem(0);
                        }

                        MenuItem {
                            objectName: "clearAll"
                            icon.source: "qrc:/qt/qml/App/notify_sweep.svg"
                            text: root.pageState.clearTitle(NotificationInboxPageState.All)
                            onTriggered: root.confirmClear(NotificationInboxPageState.All)
                        }
                    }
                }
            }
            TabBar {
                id: tabs

                objectName: "inboxTabs"
                Layout.fillWidth: true
                currentIndex: pages.currentIndex
                M.Material.background: AppTheme.colors.surface

                Repeater {
                    model: NotificationInboxPageState.TabCount

                    TabButton {
                        required property int index

                        objectName: "inboxTab_" + index
                        width: implicitWidth
                        text: root.pageState.tabName(index)
                    }
                }
            }
        }
    }

    AdaptivePageContainer {
        anchors.fill: parent
        fill: true
        compactMaxWidth: 760
        mediumMaxWidth: 1040
        wideMaxWidth: 1180

        BusyIndicator {
            anchors.centerIn: parent
            visible: root.pageState.body === NotificationInboxPageState.Spinner
            running: visible
        }
        Label {
            objectName: "inboxError"
            anchors.centerIn: parent
            width: parent.width
            visible: root.pageState.body === NotificationInboxPageState.Failed
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.pageState.errorText
            textFormat: Text.PlainText
            color: AppTheme.colors.error
        }
        SwipeView {
            id: pages

            objectName: "inboxPages"
            anchors.fill: parent
            visible: root.pageState.body === NotificationInboxPageState.Lists
            currentIndex: tabs.currentIndex
            clip: true

            Repeater {
                model: NotificationInboxPageState.TabCount

                Item {
                    id: tabPage

                    required property int index
                    readonly property InboxRowsModel rows: root.pageState.list(tabPage.index)

                    Column {
                        objectName: "inboxEmpty_" + tabPage.index
                        anchors.centerIn: parent
                        visible: inboxList.count === 0
                        spacing: Units.spacingMedium

                        IconImage {
                            anchors.horizontalCenter: parent.horizontalCenter
                            sourceSize.width: Units.spacingXXLarge
                            sourceSize.height: Units.spacingXXLarge
                            color: AppTheme.colors.onSurfaceVariant
                            source: "qrc:/qt/qml/App/notify_inbox.svg"
                        }
                        Label {
                            objectName: "inboxEmptyText"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: root.pageState.emptyText(tabPage.index)
                            font.pixelSize: Units.fontTitle
                        }
                    }
                    ListView {
                        id: inboxList

                        objectName: "inboxList_" + tabPage.index
                        anchors.fill: parent
                        anchors.topMargin: Units.spacingSmall
                        // No current row: one would have an unseen highlight chase it across the list,
                        // redrawing the window while the rows move.
                        currentIndex: -1
                        model: tabPage.rows
                        spacing: Units.spacingSmall
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        delegate: InboxRow {}
                    }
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

    component InboxRow: Item {
        id: row

        required property string itemId
        required property int kind
        required property string title
        required property string body
        required property string time
        required property bool unread

        objectName: "inboxRow_" + row.itemId
        width: ListView.view ? ListView.view.width : 0
        height: card.height
        clip: true

        // Revealed behind the card while it is swiped away.
        Rectangle {
            anchors.fill: parent
            radius: Units.radiusMedium
            color: AppTheme.colors.errorContainer
            visible: card.x < 0

            IconImage {
                anchors.right: parent.right
                anchors.rightMargin: Units.spacingLarge
                anchors.verticalCenter: parent.verticalCenter
                sourceSize.width: Units.iconMedium
                sourceSize.height: Units.iconMedium
                color: AppTheme.colors.onErrorContainer
                source: "qrc:/qt/qml/App/notify_delete.svg"
            }
        }
        Rectangle {
            id: card

            width: row.width
            height: content.implicitHeight + 2 * Units.spacingMedium
            radius: Units.radiusMedium
            color: pointer.containsMouse ? AppTheme.colors.surfaceContainerHigh : AppTheme.colors.surfaceContainer

            Behavior on x {
                // 6.4 calls a grouped property shadowable.
                enabled: !pointer.drag.active // qmllint disable compiler
                NumberAnimation {
                    duration: 150
                }
            }

            RowLayout {
                id: content

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Units.spacingMedium
                spacing: Units.spacingMedium

                Item {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: Units.iconMedium + Units.spacingSmall
                    implicitHeight: Units.iconMedium + Units.spacingSmall

                    IconImage {
                        anchors.centerIn: parent
                        sourceSize.width: Units.iconMedium
                        sourceSize.height: Units.iconMedium
                        color: AppTheme.colors.onSurfaceVariant
                        source: root.kindIcon(row.kind)
                    }
                    Rectangle {
                        objectName: "unreadDot"
                        visible: row.unread
                        anchors.right: parent.right
                        anchors.top: parent.top
                        width: Units.spacingSmall
                        height: Units.spacingSmall
                        radius: width / 2
                        color: AppTheme.colors.primary
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.spacingTiny

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Units.spacingSmall

                        Label {
                            objectName: "rowTitle"
                            Layout.fillWidth: true
                            text: row.title
                            textFormat: Text.PlainText
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            // Heavy when unread, light and muted once read: two bold weights
                            // look the same in most fonts.
                            font.weight: row.unread ? Font.ExtraBold : Font.Medium
                            color: row.unread ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
                        }
                        Label {
                            objectName: "rowTime"
                            Layout.alignment: Qt.AlignTop
                            text: row.time
                            textFormat: Text.PlainText
                            font.pixelSize: Units.fontSmall
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.body
                        textFormat: Text.PlainText
                        maximumLineCount: ResponsiveLayout.isTablet(root.width) ? 6 : 4
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }
            MouseArea {
                id: pointer

                anchors.fill: parent
                hoverEnabled: true
                // 6.4's compiler has no bitwise or.
                acceptedButtons: Qt.LeftButton | Qt.RightButton // qmllint disable compiler
                drag.target: card
                drag.axis: Drag.XAxis
                drag.minimumX: -row.width
                drag.maximumX: 0
                drag.filterChildren: true
                onClicked: mouse => {
                    if (mouse.button === Qt.RightButton) {
                        root.menuItemId = row.itemId;
                        rowMenu.popup();
                    } else if (card.x === 0) {
                        root.pageState.open(row.itemId);
                    }
                }
                onReleased: {
                    if (card.x < -row.width * 0.4)
                        root.pageState.remove(row.itemId);
                    else
                        card.x = 0;
                }
            }
        }
    }

    AppMenu {
        id: rowMenu

        objectName: "rowMenu"

        MenuItem {
            objectName: "rowDelete"
            icon.source: "qrc:/qt/qml/App/notify_delete.svg"
            text: qsTrId("notify.delete")
            onTriggered: root.pageState.remove(root.menuItemId)
        }
    }
    ConfirmDialog {
        id: clearDialog

        property int tab: NotificationInboxPageState.All

        objectName: "clearDialog"
        parent: Overlay.overlay
        title: root.pageState.clearTitle(clearDialog.tab)
        text: root.pageState.clearContent(clearDialog.tab)
        confirmText: qsTrId("notify.clear")
        onConfirmed: root.pageState.clear(clearDialog.tab)
    }
}
