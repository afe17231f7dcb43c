import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The server status: General, Storage and Cameras tabs over the server's statistics, reloaded
// every 5 s while nothing covers the page.
Page {
    id: root

    readonly property SystemPageState pageState: SystemPageState {
        services: AppServices
        windowWidth: root.Window.width
    }

    readonly property bool refreshing: root.pageState.loading && root.pageState.body === SystemPageState.Ready

    objectName: "systemPage"

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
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
                    text: qsTrId("status.title")
                    elide: Text.ElideRight
                    font.pixelSize: Units.fontTitle
                    font.bold: true
                }
                ToolButton {
                    objectName: "refreshButton"
                    visible: !root.refreshing
                    icon.source: "qrc:/qt/qml/App/explore_refresh.svg"
                    ToolTip.text: qsTrId("status.refresh")
                    ToolTip.visible: hovered
                    onClicked: root.pageState.refresh()
                }
                // In the button's place while a Refresh over shown figures runs.
                BusyIndicator {
                    objectName: "statusRefreshing"
                    visible: root.refreshing
                    running: visible
                    Layout.preferredWidth: Units.iconXLarge
                    Layout.preferredHeight: Units.iconXLarge
                }
            }
            Label {
                objectName: "statusStale"
                Layout.fillWidth: true
                Layout.leftMargin: Units.spacingLarge
                Layout.rightMargin: Units.spacingLarge
                visible: text !== ""
                text: root.pageState.staleText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Units.fontSmall
                color: AppTheme.colors.error
            }
            TabBar {
                id: tabs

                objectName: "statusTabs"
                Layout.fillWidth: true
                M.Material.background: AppTheme.colors.surface

                TabButton {
                    objectName: "tabGeneral"
                    text: qsTrId("status.general")
                }
                TabButton {
                    objectName: "tabStorage"
                    text: qsTrId("status.storage")
                }
                TabButton {
                    objectName: "tabCameras"
                    text: qsTrId("status.cameras")
                }
            }
        }
    }

    BusyIndicator {
        objectName: "statusLoading"
        anchors.centerIn: parent
        visible: root.pageState.body === SystemPageState.Loading
        running: visible
    }
    Label {
        objectName: "statusError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Units.spacingLarge, implicitWidth)
        visible: root.pageState.body === SystemPageState.Failed
        text: root.pageState.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: AppTheme.colors.onSurfaceVariant
    }
    AdaptivePageContainer {
        anchors.fill: parent
        fill: true
        visible: root.pageState.body === SystemPageState.Ready
        compactMaxWidth: 720
        mediumMaxWidth: 1320
        wideMaxWidth: 1440
        customPadding: true

        StackLayout {
            objectName: "statusTabViews"
            anchors.fill: parent
            currentIndex: tabs.currentIndex

            SystemGeneralTab {
                pageState: root.pageState
            }
            SystemStorageTab {
                pageState: root.pageState
            }
            SystemCamerasTab {
                pageState: root.pageState
            }
        }
    }
}
