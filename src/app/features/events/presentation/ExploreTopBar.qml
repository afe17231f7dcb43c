pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The explorer's filters: the camera pill, the day pill (a long press clears the day) and the
// three label toggles.
Item {
    id: bar

    required property EventsPageState pageState

    signal cameraPillClicked
    signal datePillClicked

    implicitHeight: Units.spacingXXLarge - Units.spacingHairline

    component Pill: AbstractButton {
        id: pill

        property string iconSource: ""
        property string trailingIcon: ""

        implicitHeight: Units.spacingXWide + Units.spacingSmall
        leftPadding: Units.spacingMedium
        rightPadding: Units.spacingMedium
        background: Rectangle {
            radius: height / 2
            color: AppTheme.colors.surfaceContainerHigh
            border.color: AppTheme.colors.outlineVariant
        }
        contentItem: RowLayout {
            spacing: Units.spacingTiny

            Image {
                visible: pill.iconSource.length > 0
                source: pill.iconSource
                sourceSize.width: Units.iconSmall
                sourceSize.height: Units.iconSmall
            }
            Label {
                Layout.maximumWidth: bar.width / 3
                text: pill.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.bold: true
            }
            Image {
                visible: pill.trailingIcon.length > 0
                source: pill.trailingIcon
                sourceSize.width: Units.iconSmall
                sourceSize.height: Units.iconSmall
            }
        }
    }
    component LabelToggle: AbstractButton {
        id: toggle

        required property string label
        required property string iconSource
        readonly property bool chosen: bar.pageState.labelFilter === toggle.label

        objectName: "labelToggle_" + toggle.label
        implicitWidth: Units.spacingXWide + Units.spacingSmall
        implicitHeight: Units.spacingXWide + Units.spacingSmall
        ToolTip.text: toggle.label
        ToolTip.visible: toggle.hovered
        onClicked: bar.pageState.setQuickLabel(toggle.label)
        background: Rectangle {
            radius: Units.radiusSmall
            color: toggle.chosen ? AppTheme.colors.primaryContainer : AppTheme.transparent
        }
        contentItem: Item {
            Image {
                anchors.centerIn: parent
                source: toggle.iconSource
                sourceSize.width: Units.iconSmall
                sourceSize.height: Units.iconSmall
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: Units.spacingTiny
        anchors.bottomMargin: Units.spacingTiny
        spacing: Units.spacingSmall

        Pill {
            objectName: "cameraPill"
            text: bar.pageState.cameraButtonText
            trailingIcon: "qrc:/qt/qml/App/explore_dropdown.svg"
            onClicked: bar.cameraPillClicked()
        }
        Pill {
            objectName: "datePill"
            text: bar.pageState.dayText
            iconSource: "qrc:/qt/qml/App/explore_calendar.svg"
            onClicked: bar.datePillClicked()
            onPressAndHold: bar.pageState.clearDate()
        }
        Item {
            Layout.fillWidth: true
        }
        Rectangle {
            implicitWidth: toggles.implicitWidth + Units.spacingTiny * 2
            implicitHeight: toggles.implicitHeight + Units.spacingTiny * 2
            radius: Units.radiusMedium
            color: AppTheme.colors.surfaceContainerHigh

            Row {
                id: toggles

                anchors.centerIn: parent
                spacing: Units.spacingHairline

                LabelToggle {
                    label: "person"
                    iconSource: "qrc:/qt/qml/App/explore_person.svg"
                }
                LabelToggle {
                    label: "dog"
                    iconSource: "qrc:/qt/qml/App/explore_paw.svg"
                }
                LabelToggle {
                    label: "car"
                    iconSource: "qrc:/qt/qml/App/explore_car.svg"
                }
            }
        }
    }
}
