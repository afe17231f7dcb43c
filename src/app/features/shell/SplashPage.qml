import QtQuick
import QtQuick.Controls
import App

// The first screen: the logo animates for 900 ms, then the state decides between the setup page
// and the home shell; either replaces the splash.
Page {
    id: root

    readonly property SplashPageState pageState: SplashPageState {
        services: AppServices
        onShowSetup: AppNavigator.reset("ServerSetupPage", {})
        onShowHome: AppNavigator.reset("HomeShell", {})
    }

    background: Rectangle {
        color: AppTheme.colors.surfaceContainerLowest
    }

    Column {
        id: brand

        anchors.centerIn: parent
        spacing: Units.spacingCozy
        opacity: 0
        scale: 0.92

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 100
            source: "qrc:/qt/qml/App/assets/images/frigate.png"
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Quorvel Nvr"
            font.pixelSize: Units.fontHeadline
            font.bold: true
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTrId("loading")
            font.pixelSize: Units.fontBody
            opacity: 0.65
        }

        ParallelAnimation {
            running: true

            NumberAnimation {
                target: brand
                property: "opacity"
                to: 1
                duration: 900
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                target: brand
                property: "scale"
                to: 1
                duration: 900
                easing.type: Easing.OutBack
            }
        }
    }

    ProgressBar {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.spacingXXLarge
        width: 160
        height: 4
        indeterminate: true
    }
}
