pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// Adds a face in three steps: a name, one training picture from the disk, then a confirmation
// that creates the face on the server and uploads the picture. A tap outside does not close it.
Dialog {
    id: root

    // A new dialog state for every opening, so each one starts empty.
    property AddFaceDialogState dialogState: null

    signal added

    objectName: "addFaceDialog"
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * Units.spacingLarge : 0, 760)
    height: Math.min(parent ? parent.height - 2 * Units.spacingXLarge : 0, implicitHeight)
    padding: Units.spacingLarge

    onAboutToShow: {
        root.dialogState = stateComponent.createObject(root) as AddFaceDialogState;
        nameField.text = "";
        nameField.forceActiveFocus();
    }
    onClosed: {
        if (root.dialogState)
            root.dialogState.destroy();
        root.dialogState = null;
    }

    Component {
        id: stateComponent

        AddFaceDialogState {
            services: AppServices
            onClosed: added => {
                root.close();
                if (added)
                    root.added();
            }
        }
    }

    readonly property int step: root.dialogState ? root.dialogState.step : 0
    readonly property bool busy: root.dialogState ? root.dialogState.busy : false

    component StepDot: ColumnLayout {
        id: dot

        required property int number
        required property string label
        readonly property bool current: root.step === dot.number - 1
        readonly property bool done: root.step > dot.number - 1

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: Units.spacingXSmall

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 42
            implicitHeight: 42
            radius: 21
            color: dot.current ? AppTheme.colors.primary : AppTheme.transparent
            border.width: dot.current ? 0 : 2
            border.color: dot.done ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
            Label {
                anchors.centerIn: parent
                text: dot.number
                color: dot.current ? AppTheme.colors.onPrimary : AppTheme.colors.onSurface
                font.bold: dot.current
            }
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: dot.label
            font.bold: dot.current
            color: dot.current ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
            elide: Text.ElideRight
        }
    }

    component Preview: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 220
        radius: Units.radiusMedium
        clip: true
        color: AppTheme.colors.surfaceContainerHighest
        visible: root.dialogState !== null && root.dialogState.pickedFile !== ""
        Image {
            objectName: "addFacePreview"
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            // Decoded at the size shown: a camera's full photo would hold hundreds of megabytes.
            sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
            asynchronous: true
            source: root.dialogState ? root.dialogState.pickedUrl : ""
        }
    }

    header: RowLayout {
        spacing: Units.spacingSmall
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            Layout.topMargin: Units.spacingMedium
            text: qsTrId("faces.addTitle")
            font.pixelSize: Units.fontTitle
            font.bold: true
        }
        ToolButton {
            objectName: "addFaceClose"
            Layout.topMargin: Units.spacingSmall
            Layout.rightMargin: Units.spacingSmall
            enabled: !root.busy
            icon.source: "qrc:/qt/qml/App/face_close.svg"
            ToolTip.visible: hovered
            ToolTip.text: qsTrId("faces.close")
            onClicked: root.close()
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: Units.spacingMedium

        Label {
            Layout.fillWidth: true
            text: qsTrId("faces.addSubtitle")
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingSmall
            StepDot {
                number: 1
                label: qsTrId("faces.stepName")
            }
            StepDot {
                number: 2
                label: qsTrId("faces.stepPhoto")
            }
            StepDot {
                number: 3
                label: qsTrId("faces.stepConfirm")
            }
        }

        TextField {
            id: nameField

            objectName: "addFaceName"
            Layout.fillWidth: true
            visible: root.step === 0
            placeholderText: qsTrId("faces.nameHint")
            onTextChanged: {
                if (root.dialogState)
                    root.dialogState.name = nameField.text;
            }
            onAccepted: root.dialogState.next()
        }

        RowLayout {
            Layout.fillWidth: true
            visible: root.step === 1
            spacing: Units.spacingMedium
            Label {
                objectName: "addFaceFileLine"
                Layout.fillWidth: true
                text: root.dialogState ? root.dialogState.fileLine : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
            }
            Button {
                objectName: "addFaceChoose"
                flat: true
                enabled: !root.busy
                icon.source: "qrc:/qt/qml/App/face_upload.svg"
                text: qsTrId("faces.chooseImage")
                onClicked: root.dialogState.pickImage()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: root.step === 2
            spacing: Units.spacingSmall
            Label {
                text: qsTrId("faces.confirmHeading")
                font.bold: true
            }
            Label {
                objectName: "addFaceConfirmName"
                Layout.fillWidth: true
                text: qsTrId("faces.confirmName") + (root.dialogState ? root.dialogState.name.trim() : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }

        Preview {
            visible: root.step > 0 && root.dialogState !== null && root.dialogState.pickedFile !== ""
        }

        Label {
            Layout.fillWidth: true
            visible: root.step === 2
            text: qsTrId("faces.confirmHint")
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }

        Label {
            objectName: "addFaceError"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.dialogState ? root.dialogState.errorLine : ""
            textFormat: Text.PlainText
            color: AppTheme.colors.error
            wrapMode: Text.Wrap
        }
    }

    footer: RowLayout {
        spacing: Units.spacingSmall
        Button {
            objectName: "addFaceBack"
            Layout.leftMargin: Units.spacingLarge
            Layout.bottomMargin: Units.spacingMedium
            flat: true
            enabled: !root.busy
            text: root.step === 0 ? qsTrId("faces.cancel") : qsTrId("faces.previous")
            onClicked: root.dialogState.back()
        }
        Item {
            Layout.fillWidth: true
        }
        Button {
            id: forward

            objectName: "addFaceNext"
            Layout.rightMargin: Units.spacingLarge
            Layout.bottomMargin: Units.spacingMedium
            highlighted: true
            enabled: root.dialogState !== null && root.dialogState.canNext
            text: root.busy ? "" : (root.step === 2 ? qsTrId("faces.finish") : qsTrId("faces.next"))
            onClicked: root.dialogState.next()
            BusyIndicator {
                anchors.centerIn: parent
                width: Units.iconMedium
                height: Units.iconMedium
                visible: root.busy
                running: visible
            }
        }
    }
}
