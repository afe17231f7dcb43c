pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The server's logs of Frigate, Nginx and go2rtc, one tab each: the last 200, 500 or 1000 lines,
// error and warning lines marked; the current tab copied or saved to a file.
Page {
    id: root

    // The settings screen that opened the page; its configuration is taken at opening.
    property SettingsPageState settings: null
    readonly property LogsPageState pageState: LogsPageState {
        services: AppServices
        windowWidth: root.Window.width
        settings: root.settings
    }
    readonly property list<string> services: ["frigate", "nginx", "go2rtc"]
    readonly property int pullDistance: Units.spacingXXLarge + Units.spacingXLarge

    objectName: "logsPage"

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface
        ColumnLayout {
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                ToolButton {
                    objectName: "pageBack"
                    icon.source: "qrc:/qt/qml/App/settings_back.svg"
                    onClicked: AppNavigator.back()
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTrId("settingsActions.logs.title")
                    font.pixelSize: Units.fontTitle
                    font.bold: true
                    elide: Text.ElideRight
                }
                ToolButton {
                    id: tailButton

                    objectName: "logsTail"
                    icon.source: "qrc:/qt/qml/App/settings_filter.svg"
                    ToolTip.visible: tailButton.hovered
                    ToolTip.text: qsTrId("settingsActions.logs.tailMenu")
                    onClicked: tailMenu.popup(tailButton, 0, tailButton.height)

                    AppMenu {
                        id: tailMenu

                        Repeater {
                            model: [200, 500, 1000]

                            MenuItem {
                                required property int modelData

                                objectName: "logsTail_" + modelData
                                text: qsTrId("settingsActions.logs.tail").arg(modelData)
                                icon.source: root.pageState.tailSize === modelData ? "qrc:/qt/qml/App/settings_check.svg" : ""
                                onTriggered: root.pageState.setTail(modelData)
                            }
                        }
                    }
                }
                ToolButton {
                    id: refreshButton

                    objectName: "logsRefresh"
                    icon.source: "qrc:/qt/qml/App/settings_refresh.svg"
                    ToolTip.visible: refreshButton.hovered
                    ToolTip.text: qsTrId("settingsActions.logs.refresh")
                    onClicked: root.pageState.load(false)
                }
                ToolButton {
                    id: selectButton

                    objectName: "logsSelectable"
                    icon.source: root.pageState.selectable ? "qrc:/qt/qml/App/settings_select_on.svg"
                                                           : "qrc:/qt/qml/App/settings_select_off.svg"
                    ToolTip.visible: selectButton.hovered
                    ToolTip.text: root.pageState.selectable ? qsTrId("settingsActions.logs.selectableOn") : qsTrId("settingsActions.logs.selectableOff")
                    onClicked: root.pageState.selectable = !root.pageState.selectable
                }
                ToolButton {
                    id: copyButton

                    objectName: "logsCopy"
                    icon.source: "qrc:/qt/qml/App/settings_copy.svg"
                    ToolTip.visible: copyButton.hovered
                    ToolTip.text: qsTrId("settingsActions.logs.copy")
                    onClicked: root.pageState.copyCurrent()
                }
                ToolButton {
                    id: saveButton

                    objectName: "logsSave"
                    icon.source: "qrc:/qt/qml/App/settings_save.svg"
                    ToolTip.visible: saveButton.hovered
                    ToolTip.text: qsTrId("settingsActions.logs.save")
                    onClicked: root.pageState.saveCurrent()
                }
            }
            TabBar {
                id: tabs

                objectName: "logsTabs"
                Layout.fillWidth: true
                currentIndex: root.pageState.currentTab
                onCurrentIndexChanged: root.pageState.currentTab = tabs.currentIndex

                Repeater {
                    model: ["Frigate", "Nginx", "go2rtc"]

                    TabButton {
                        required property string modelData
                        required property int index

                        objectName: "logsTab_" + index
                        text: modelData
                    }
                }
            }
        }
    }

    BusyIndicator {
        objectName: "logsLoading"
        anchors.centerIn: parent
        visible: root.pageState.loading
        running: visible
    }
    Label {
        objectName: "logsError"
        anchors.centerIn: parent
        width: parent.width - 2 * Units.spacingLarge
        horizontalAlignment: Text.AlignHCenter
        visible: !root.pageState.loading && root.pageState.errorText !== ""
        text: qsTrId("settingsActions.logs.loadFailed").arg(root.pageState.errorText)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    StackLayout {
        anchors.fill: parent
        anchors.margins: Units.spacingMedium
        visible: !root.pageState.loading && root.pageState.errorText === ""
        currentIndex: root.pageState.currentTab

        Repeater {
            model: [root.pageState.frigate, root.pageState.nginx, root.pageState.go2rtc]

            ColumnLayout {
                id: tab

                required property LogLinesModel modelData
                required property int index

                objectName: "logsList_" + tab.index
                spacing: Units.spacingSmall

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Units.spacingMedium

                    Label {
                        Layout.fillWidth: true
                        text: "/api/logs/" + root.services[tab.index]
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: "monospace"
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    Label {
                        objectName: "logsCount"
                        text: root.pageState.totals[tab.index] >= 0
                            ? qsTrId("settingsActions.logs.totalLast").arg(root.pageState.totals[tab.index]).arg(root.pageState.tailSize)
                            : qsTrId("settingsActions.logs.last").arg(root.pageState.tailSize)
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
                Label {
                    objectName: "logsEmpty"
                    visible: lines.count === 0
                    text: qsTrId("settingsActions.logs.empty")
                    color: AppTheme.colors.onSurfaceVariant
                }
                ListView {
                    id: lines

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: Units.spacingTiny
                    // No current row: one would have an unseen highlight chase it across the list,
                    // redrawing the window while the rows move.
                    currentIndex: -1
                    model: tab.modelData
                    boundsBehavior: Flickable.DragOverBounds
                    reuseItems: true
                    onDragEnded: {
                        if (lines.contentY - lines.originY < -root.pullDistance)
                            root.pageState.load(true);
                    }

                    delegate: Rectangle {
                        id: bubble

                        required property int index
                        required property string line
                        required property int kind
                        readonly property bool marked: bubble.kind !== LogsPageState.Plain

                        width: ListView.view.width
                        implicitHeight: Math.max(selectableText.visible ? selectableText.implicitHeight
                                                                        : shortText.implicitHeight,
                                                 Units.fontSmall) + 2 * Units.spacingSmall
                        radius: Units.radiusSmall
                        color: bubble.index % 2 === 0 ? AppTheme.colors.surfaceContainerLow
                                                      : AppTheme.colors.surfaceContainerHigh

                        Rectangle {
                            objectName: "logStripe"
                            x: 0
                            width: Units.spacingTiny
                            height: parent.height
                            radius: Units.radiusSmall / 2
                            color: bubble.kind === LogsPageState.Error ? AppTheme.colors.error
                                : bubble.kind === LogsPageState.Warning ? AppTheme.colors.tertiary
                                : AppTheme.colors.outline
                        }
                        TextEdit {
                            id: selectableText

                            x: Units.spacingMedium
                            y: Units.spacingSmall
                            width: parent.width - Units.spacingMedium - Units.spacingSmall
                            visible: root.pageState.selectable
                            readOnly: true
                            selectByMouse: true
                            text: bubble.line
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.WrapAnywhere
                            font.family: "monospace"
                            font.pixelSize: Units.fontSmall
                            font.weight: bubble.marked ? Font.Bold : Font.Medium
                            color: AppTheme.colors.onSurface
                            selectionColor: AppTheme.colors.primary
                            selectedTextColor: AppTheme.colors.onPrimary
                        }
                        Label {
                            id: shortText

                            objectName: "logLine"
                            x: Units.spacingMedium
                            y: Units.spacingSmall
                            width: parent.width - Units.spacingMedium - Units.spacingSmall
                            visible: !root.pageState.selectable
                            text: bubble.line
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            lineHeight: 1.25
                            font.family: "monospace"
                            font.pixelSize: Units.fontSmall
                            font.weight: bubble.marked ? Font.Bold : Font.Medium
                            color: AppTheme.colors.onSurface
                        }
                    }

                    // A list on screen shows the newest lines once they have come.
                    Connections {
                        target: root.pageState

                        function onLoaded() {
                            if (tab.visible)
                                lines.positionViewAtEnd();
                        }
                    }
                }
            }
        }
    }

    SnackBar {
        id: snack

        objectName: "logsSnack"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.margins: Units.spacingLarge
        width: Math.min(parent.width - 2 * Units.spacingLarge, Units.dialogWidth)
    }
    Connections {
        target: root.pageState

        function onCopied() {
            snack.show(qsTrId("settingsActions.logs.copied"));
        }
        function onSaved(path: string, failure: string) {
            if (failure === "")
                snack.show(qsTrId("settingsActions.logs.saved").arg(path));
            else
                snack.showError(qsTrId("settingsActions.logs.saveFailed").arg(failure));
        }
    }
}
