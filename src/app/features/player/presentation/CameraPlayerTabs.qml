pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// Today, PTZ and Talk for the camera shown: a tab strip over the three views, switched only by the
// strip. Birdseye has nobody to talk to, so its Talk tab is a card saying so.
Item {
    id: root

    required property cameraDeviceEntity camera
    required property bool birdseye
    readonly property int tabIndex: strip.currentIndex

    signal refreshRequested

    // The panels stay when the camera changes (a chosen kind, mode or speed is kept) and follow
    // it; only Birdseye, with nobody to talk to, has no talk panel.
    function loadTalk() {
        if (root.birdseye)
            talk.source = "";
        else if (!talk.item)
            talk.setSource("qrc:/qt/qml/App/TwoWayTalkPanel.qml", {
                "camera": root.camera
            });
    }
    onBirdseyeChanged: talkLater.restart()
    Component.onCompleted: root.loadTalk()
    onRefreshRequested: today.panelState.refresh()

    // After the current change is through: the camera and the flag change together.
    Timer {
        id: talkLater

        interval: 0
        onTriggered: root.loadTalk()
    }

    TabBar {
        id: strip

        objectName: "playerTabs"
        anchors.left: parent.left
        anchors.right: parent.right
        background: Rectangle {
            color: AppTheme.colors.surface
        }

        TabButton {
            objectName: "tabToday"
            text: qsTrId("cplayer.today")
            icon.source: "qrc:/qt/qml/App/cplayer_today.svg"
            display: AbstractButton.TextBesideIcon
        }
        TabButton {
            objectName: "tabPtz"
            text: qsTrId("cplayer.ptz")
            icon.source: "qrc:/qt/qml/App/cplayer_ptz.svg"
            display: AbstractButton.TextBesideIcon
        }
        TabButton {
            objectName: "tabTalk"
            text: qsTrId("cplayer.talk")
            icon.source: "qrc:/qt/qml/App/cplayer_talk.svg"
            display: AbstractButton.TextBesideIcon
        }
    }

    StackLayout {
        anchors.top: strip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: strip.currentIndex

        TodayPanel {
            id: today

            objectName: "todayPanel"
            camera: root.camera
        }
        PtzTab {
            objectName: "ptzTab"
            camera: root.camera
        }
        Item {
            Loader {
                id: talk

                objectName: "talkHost"
                anchors.fill: parent
                visible: !root.birdseye
            }
            // Delayed for the same reason: the Birdseye camera never reaches a panel about to go.
            Binding {
                target: talk.item
                property: "camera"
                value: root.camera
                when: talk.item !== null && !root.birdseye
                delayed: true
                restoreMode: Binding.RestoreNone
            }
            Pane {
                objectName: "talkUnavailable"
                visible: root.birdseye
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Units.spacingLarge, Units.dialogWidth)
                background: Rectangle {
                    radius: Units.radiusLarge
                    color: AppTheme.colors.surfaceContainerHigh
                }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: Units.spacingSmall

                    Image {
                        Layout.alignment: Qt.AlignHCenter
                        source: "qrc:/qt/qml/App/cplayer_talk.svg"
                        sourceSize.width: Units.iconLarge
                        sourceSize.height: Units.iconLarge
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: qsTrId("cplayer.noTalkBirdseye")
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "today_refresh_fab"
        visible: strip.currentIndex === 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: Units.spacingCozy
        anchors.bottomMargin: Units.spacingCozy
        icon.source: "qrc:/qt/qml/App/camera_refresh.svg"
        ToolTip.visible: hovered
        ToolTip.text: qsTrId("cplayer.refresh")
        onClicked: root.refreshRequested()
    }
}
