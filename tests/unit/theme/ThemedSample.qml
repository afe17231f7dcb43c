import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import App

// A sample page in the application's theme and texts, rendered by the theme test.
ApplicationWindow {
    id: root

    required property AppTheme appTheme

    width: 900
    height: 600
    visible: true
    title: qsTrId("eventTabSnapshot")

    Material.theme: root.appTheme.materialTheme === 1 ? Material.Dark : Material.Light
    Material.primary: root.appTheme.materialPrimary
    Material.accent: root.appTheme.materialAccent
    Material.background: root.appTheme.materialBackground
    Material.foreground: root.appTheme.materialForeground

    header: ToolBar {
        Material.foreground: root.appTheme.colors.onPrimary

        Label {
            anchors.centerIn: parent
            text: qsTrId("eventTabSnapshot") + " · " + qsTrId("camera")
            font.pixelSize: 20
        }
    }

    AdaptivePageContainer {
        id: container

        objectName: "container"
        anchors.fill: parent
        fill: true
        compactMaxWidth: 760
        mediumMaxWidth: 1040
        wideMaxWidth: 1180

        Column {
            width: parent.width
            topPadding: 16
            spacing: 12

            Label {
                objectName: "title"
                text: qsTrId("noEvents")
                font.pixelSize: 28
            }
            Label {
                objectName: "hint"
                text: qsTrId("noEventsHint")
                font.pixelSize: 18
            }
            Label {
                text: qsTrId("eventLifecycleInsufficientData")
                color: root.appTheme.colors.onSurfaceVariant
            }
            Label {
                text: qsTrId("eventObjectIsLabel").arg("person")
            }
            Row {
                spacing: 12
                Button {
                    objectName: "retry"
                    text: qsTrId("retry")
                    highlighted: true
                }
                Button {
                    text: qsTrId("eventDownloadVideo")
                }
                CheckBox {
                    checked: true
                    text: qsTrId("eventFalsePositive")
                }
            }
            Row {
                spacing: 8
                Repeater {
                    model: ["primary", "primaryContainer", "secondary", "secondaryContainer", "tertiary",
                        "tertiaryContainer", "error", "surfaceContainerHighest", "inverseSurface"]
                    delegate: Rectangle {
                        required property string modelData

                        objectName: "swatch_" + modelData
                        width: 72
                        height: 48
                        radius: 8
                        color: root.appTheme.colors[modelData]

                        Label {
                            anchors.bottom: parent.bottom
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: parent.modelData.slice(0, 9)
                            font.pixelSize: 9
                        }
                    }
                }
            }
        }
    }
}
