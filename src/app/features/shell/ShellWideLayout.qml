import QtQuick
import QtQuick.Layouts
import App

// From 700 wide: sidebar, gap and content panel inside the outer padding, over two soft circles.
Item {
    id: root

    required property HomeShellState pageState
    readonly property real windowWidth: root.Window.width
    readonly property bool narrowWindow: root.windowWidth < 980

    Rectangle {
        id: upperCircle

        x: -upperCircle.width * 0.3
        y: -upperCircle.height * 0.35
        width: 520
        height: 520
        radius: upperCircle.width / 2
        color: AppTheme.materialAccent
        opacity: 0.07
    }
    Rectangle {
        id: lowerCircle

        x: root.width - lowerCircle.width * 0.6
        y: root.height - lowerCircle.height * 0.55
        width: 640
        height: 640
        radius: lowerCircle.width / 2
        color: AppTheme.materialPrimary
        opacity: 0.07
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: ResponsiveLayout.shellOuterPadding(root.windowWidth)
        spacing: root.narrowWindow ? Units.spacingMedium : Units.spacingRoomy

        ShellSidebar {
            objectName: "sidebar"
            Layout.fillHeight: true
            Layout.preferredWidth: root.pageState.sidebarWidth(root.pageState.sidebarExpanded, root.windowWidth,
                                                               root.Window.height)
            pageState: root.pageState
            narrowWindow: root.narrowWindow

            Behavior on Layout.preferredWidth {
                NumberAnimation {
                    duration: 220
                    easing.type: Easing.OutCubic
                }
            }
        }
        ShellContentPanel {
            Layout.fillWidth: true
            Layout.fillHeight: true
            pageState: root.pageState
            narrowWindow: root.narrowWindow
            radius: ResponsiveLayout.panelRadius(root.windowWidth) + 2
        }
    }
}
