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

    // Each camera gets views of its own: a talk session never carries over to the next camera.
    function panelProps(): var {
        return {
            "camera": root.camera
        };
    }
    function reload() {
        today.setSource("qrc:/qt/qml/App/TodayPanel.qml", root.panelProps());
        ptz.setSource("qrc:/qt/qml/App/PtzTab.qml", root.panelProps());
        if (!root.birdseye)
            talk.setSource("qrc:/qt/qml/App/TwoWayTalkPanel.qml", root.panelProps());
        else
            talk.source = "";
    }
    onCameraChanged: root.reload()
    onBirdseyeChanged: root.reload()
    Component.onCompleted: root.reload()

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

        Loader {
            id: today

            objectName: "todayHost"
        }
        Loader {
            id: ptz

            objectName: "ptzHost"
        }
        Item {
            Loader {
                id: talk

                objectName: "talkHost"
                anchors.fill: parent
                visible: !root.birdseye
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
