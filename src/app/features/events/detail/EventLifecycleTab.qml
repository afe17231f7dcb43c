import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// Five key frames from the camera's recordings: the start, three even steps and the end.
Item {
    id: root

    required property EventDetailPageState pageState

    signal openImage(string url)

    Label {
        objectName: "lifecycleInsufficient"
        anchors.centerIn: parent
        width: Math.min(parent.width, implicitWidth)
        visible: !root.pageState.hasLifecycle
        text: qsTrId("event.lifecycleInsufficient")
        color: AppTheme.colors.onSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    EventTabColumns {
        anchors.fill: parent
        visible: root.pageState.hasLifecycle
        tablet: root.pageState.tablet

        EventImagePanel {
            objectName: "keyFramePanel"
            Layout.fillWidth: true
            title: qsTrId("event.keyFrame")
            url: root.pageState.lifeFrameUrl
            onImageShown: bytes => root.pageState.cacheImageBytes(bytes)
            missingText: qsTrId("event.noImage")
            onTapped: address => root.openImage(address)
        }

        rightItems: [
            SectionCard {
                Layout.fillWidth: true

                RowLayout {
                    Layout.fillWidth: true

                    RoundButton {
                        objectName: "prevFrameButton"
                        icon.source: "qrc:/qt/qml/App/event_chevron_left.svg"
                        enabled: root.pageState.canPrev
                        ToolTip.text: qsTrId("event.prevFrame")
                        ToolTip.visible: hovered
                        onClicked: root.pageState.prevFrame()
                    }
                    Label {
                        objectName: "frameTime"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: root.pageState.lifeTimeText
                        font.weight: Font.DemiBold
                    }
                    RoundButton {
                        objectName: "nextFrameButton"
                        icon.source: "qrc:/qt/qml/App/event_chevron_right.svg"
                        enabled: root.pageState.canNext
                        ToolTip.text: qsTrId("event.nextFrame")
                        ToolTip.visible: hovered
                        onClicked: root.pageState.nextFrame()
                    }
                }
                Label {
                    objectName: "frameCounter"
                    Layout.alignment: Qt.AlignHCenter
                    text: (root.pageState.lifeIndex + 1) + " / " + root.pageState.lifeCount
                    font.pixelSize: Units.fontCaption
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
        ]
    }
}
