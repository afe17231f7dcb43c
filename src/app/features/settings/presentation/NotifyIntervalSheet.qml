pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The polling interval: a tap on a row closes the sheet with its seconds; closing it otherwise
// picks nothing.
BottomSheet {
    id: root

    property int current: 20
    property list<int> choices: []

    signal picked(int seconds)

    function openWith(seconds: int) {
        root.current = seconds;
        root.open();
    }

    objectName: "notifyIntervalSheet"
    title: qsTrId("notifySettings.intervalTitle")

    Repeater {
        model: root.choices

        ItemDelegate {
            id: choice

            required property int modelData

            objectName: "interval_" + choice.modelData
            Layout.fillWidth: true
            text: qsTrId("notifySettings.intervalRow").arg(choice.modelData)
            onClicked: {
                root.close();
                root.picked(choice.modelData);
            }

            Image {
                objectName: "intervalCheck"
                anchors.right: parent.right
                anchors.rightMargin: Units.spacingLarge
                anchors.verticalCenter: parent.verticalCenter
                visible: choice.modelData === root.current
                sourceSize.width: Units.iconMedium
                sourceSize.height: Units.iconMedium
                source: "settings_check.svg"
            }
        }
    }
}
