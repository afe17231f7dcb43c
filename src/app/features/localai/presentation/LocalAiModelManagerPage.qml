pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The on-device description model: the current record with its switch and description mode, a
// download from addresses with its progress, the two imports and the delete (asked first).
Page {
    id: root

    readonly property LocalAiModelManagerPageState pageState: LocalAiModelManagerPageState {
        services: AppServices
        windowWidth: root.Window.width
    }
    readonly property bool usable: root.pageState.hasInfo && !root.pageState.busy

    objectName: "localAiModelManagerPage"

    // One line of the current model: a label, a full-width colon and the value.
    component InfoLine: Label {
        id: line

        property string label
        property string value

        objectName: "infoLine"
        Layout.fillWidth: true
        visible: root.pageState.hasInfo
        wrapMode: Text.Wrap
        text: line.label + "\uff1a" + line.value
    }

    // The name of a field, kept above it once it holds text.
    component FieldLabel: Label {
        Layout.fillWidth: true
        Layout.bottomMargin: -Units.spacingSmall
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontSmall
        color: AppTheme.colors.onSurfaceVariant
    }
    // A row of the files card: its icon, a title above a muted subtitle, and a chevron.
    component FileRow: ItemDelegate {
        id: fileRow

        property string title
        property string subtitle
        property string iconSource
        property bool danger: false
        property bool chevron: true

        Layout.fillWidth: true
        contentItem: RowLayout {
            opacity: fileRow.enabled ? 1 : 0.38
            spacing: Units.spacingMedium

            IconImage {
                objectName: "fileRowIcon"
                Layout.alignment: Qt.AlignVCenter
                sourceSize.width: Units.iconLarge
                sourceSize.height: Units.iconLarge
                source: fileRow.iconSource
                color: fileRow.danger ? AppTheme.colors.error : AppTheme.colors.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingHairline

                Label {
                    objectName: "fileRowTitle"
                    Layout.fillWidth: true
                    text: fileRow.title
                    wrapMode: Text.Wrap
                    font.bold: true
                    color: fileRow.danger ? AppTheme.colors.error : AppTheme.colors.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: fileRow.subtitle
                    wrapMode: Text.Wrap
                    font.pixelSize: Units.fontSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            IconImage {
                Layout.alignment: Qt.AlignVCenter
                visible: fileRow.chevron
                sourceSize.width: Units.iconMedium
                sourceSize.height: Units.iconMedium
                source: "qrc:/qt/qml/App/localai_chevron.svg"
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }

    Connections {
        target: root.pageState
        function onMessage(text: string) {
            snack.show(text);
        }
        function onConfirmDelete(question: string) {
            deleteDialog.text = question;
            deleteDialog.open();
        }
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface

        RowLayout {
            anchors.fill: parent
            spacing: Units.spacingSmall

            ToolButton {
                objectName: "pageBack"
                icon.source: "qrc:/qt/qml/App/localai_back.svg"
                onClicked: AppNavigator.back()
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("localai.title")
                elide: Text.ElideRight
                font.pixelSize: Units.fontTitle
                font.bold: true
            }
            // Balances the back button so the title stays centred.
            Item {
                Layout.preferredWidth: Units.iconMedium * 2
            }
        }
    }

    BusyIndicator {
        objectName: "localAiLoading"
        anchors.centerIn: parent
        running: root.pageState.loading
        visible: running
    }

    AdaptivePageContainer {
        objectName: "localAiBody"
        anchors.fill: parent
        fill: true
        visible: !root.pageState.loading
        compactMaxWidth: 760
        mediumMaxWidth: 1040
        wideMaxWidth: 1180

        Flickable {
            id: flick

            objectName: "localAiList"
            anchors.fill: parent
            contentHeight: column.implicitHeight + 2 * Units.spacingLarge
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: column

                y: Units.spacingLarge
                width: flick.width
                spacing: Units.spacingMedium

                SectionCard {
                    objectName: "currentModelCard"
                    Layout.fillWidth: true

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Units.spacingSmall

                        Image {
                            source: "qrc:/qt/qml/App/localai_model.svg"
                            sourceSize.width: Units.iconMedium
                            sourceSize.height: Units.iconMedium
                        }
                        Label {
                            Layout.fillWidth: true
                            text: qsTrId("localai.current")
                            font.bold: true
                        }
                        Switch {
                            objectName: "enabledSwitch"
                            // Shows the record; a tap asks for the change rather than flipping itself.
                            checkable: false
                            checked: root.pageState.infoEnabled
                            enabled: root.usable
                            onClicked: root.pageState.toggle(!root.pageState.infoEnabled)
                        }
                    }
                    Label {
                        objectName: "noModelText"
                        Layout.fillWidth: true
                        visible: !root.pageState.hasInfo
                        wrapMode: Text.Wrap
                        text: qsTrId("localai.none")
                    }
                    InfoLine {
                        label: qsTrId("localai.name")
                        value: root.pageState.infoName
                    }
                    InfoLine {
                        label: qsTrId("localai.model")
                        value: root.pageState.infoFile
                    }
                    InfoLine {
                        label: qsTrId("localai.labels")
                        value: root.pageState.labelsImported ? qsTrId("localai.labelsPresent") : qsTrId("localai.labelsAbsent")
                    }
                    InfoLine {
                        label: qsTrId("localai.inputSize")
                        value: root.pageState.infoSizeText
                    }
                    InfoLine {
                        label: qsTrId("localai.status")
                        value: root.pageState.infoEnabled ? qsTrId("localai.enabled") : qsTrId("localai.disabled")
                    }
                    InfoLine {
                        label: qsTrId("localai.modeLine")
                        value: root.pageState.templateMode ? qsTrId("localai.modeTemplate") : qsTrId("localai.modeAdvanced")
                    }
                }

                SectionCard {
                    objectName: "modeCard"
                    Layout.fillWidth: true

                    Label {
                        text: qsTrId("localai.modeHeading")
                        font.bold: true
                    }
                    RadioButton {
                        objectName: "advancedRadio"
                        Layout.fillWidth: true
                        checkable: false
                        checked: !root.pageState.templateMode
                        enabled: root.usable
                        text: qsTrId("localai.modeAdvanced")
                        onClicked: root.pageState.chooseMode("advanced")
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.leftMargin: Units.spacingLarge * 2
                        wrapMode: Text.Wrap
                        opacity: 0.7
                        text: qsTrId("localai.advancedSubtitle")
                    }
                    RadioButton {
                        objectName: "templateRadio"
                        Layout.fillWidth: true
                        checkable: false
                        checked: root.pageState.templateMode
                        enabled: root.usable
                        text: qsTrId("localai.modeTemplate")
                        onClicked: root.pageState.chooseMode("template")
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.leftMargin: Units.spacingLarge * 2
                        wrapMode: Text.Wrap
                        opacity: 0.7
                        text: qsTrId("localai.templateSubtitle")
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        font.pixelSize: Units.fontSmall
                        text: qsTrId("localai.modeNote")
                    }
                }

                SectionCard {
                    objectName: "downloadCard"
                    Layout.fillWidth: true

                    Label {
                        text: qsTrId("localai.downloadHeading")
                        font.bold: true
                    }
                    FieldLabel {
                        objectName: "nameFieldLabel"
                        text: qsTrId("localai.nameField")
                    }
                    TextField {
                        id: nameField

                        objectName: "nameField"
                        Layout.fillWidth: true
                        text: root.pageState.nameText
                        onTextEdited: root.pageState.nameText = nameField.text
                    }
                    FieldLabel {
                        objectName: "urlFieldLabel"
                        text: qsTrId("localai.urlField")
                    }
                    TextField {
                        id: urlField

                        objectName: "urlField"
                        Layout.fillWidth: true
                        placeholderText: "https://.../model.tflite"
                        inputMethodHints: Qt.ImhUrlCharactersOnly
                        text: root.pageState.urlText
                        onTextEdited: root.pageState.urlText = urlField.text
                    }
                    FieldLabel {
                        objectName: "labelsUrlFieldLabel"
                        text: qsTrId("localai.labelsUrlField")
                    }
                    TextField {
                        id: labelsUrlField

                        objectName: "labelsUrlField"
                        Layout.fillWidth: true
                        placeholderText: "https://.../labels.txt"
                        inputMethodHints: Qt.ImhUrlCharactersOnly
                        text: root.pageState.labelsUrlText
                        onTextEdited: root.pageState.labelsUrlText = labelsUrlField.text
                    }
                    Label {
                        objectName: "plainHttpWarning"
                        Layout.fillWidth: true
                        visible: root.pageState.plainHttp
                        wrapMode: Text.Wrap
                        color: AppTheme.colors.error
                        text: qsTrId("localai.plainHttp")
                    }
                    FieldLabel {
                        objectName: "inputSizeFieldLabel"
                        text: qsTrId("localai.inputSizeField")
                    }
                    TextField {
                        id: inputSizeField

                        objectName: "inputSizeField"
                        Layout.fillWidth: true
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: root.pageState.inputSizeText
                        onTextEdited: root.pageState.inputSizeText = inputSizeField.text
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        font.pixelSize: Units.fontSmall
                        text: qsTrId("localai.inputSizeNote")
                    }
                    ProgressBar {
                        objectName: "downloadProgress"
                        Layout.fillWidth: true
                        visible: root.pageState.progress >= 0
                        value: Math.max(0, root.pageState.progress)
                    }
                    Button {
                        objectName: "downloadButton"
                        Layout.fillWidth: true
                        highlighted: true
                        enabled: !root.pageState.busy
                        text: qsTrId("localai.download")
                        icon.source: root.pageState.busy ? "" : "qrc:/qt/qml/App/localai_download.svg"
                        onClicked: root.pageState.download()

                        BusyIndicator {
                            objectName: "downloadSpinner"
                            anchors.verticalCenter: parent.verticalCenter
                            x: Units.spacingSmall
                            width: Units.iconSmall
                            height: Units.iconSmall
                            running: root.pageState.busy
                            visible: running
                        }
                    }
                }

                SectionCard {
                    objectName: "filesCard"
                    Layout.fillWidth: true

                    FileRow {
                        objectName: "importModelRow"
                        enabled: !root.pageState.busy
                        iconSource: "qrc:/qt/qml/App/localai_upload.svg"
                        title: qsTrId("localai.importModel")
                        subtitle: qsTrId("localai.importModelSubtitle")
                        onClicked: root.pageState.importModel()
                    }
                    MenuSeparator {
                        Layout.fillWidth: true
                    }
                    FileRow {
                        objectName: "importLabelsRow"
                        enabled: root.usable
                        iconSource: "qrc:/qt/qml/App/localai_label.svg"
                        title: qsTrId("localai.importLabels")
                        subtitle: qsTrId("localai.importLabelsSubtitle")
                        onClicked: root.pageState.importLabels()
                    }
                    MenuSeparator {
                        Layout.fillWidth: true
                    }
                    FileRow {
                        objectName: "deleteRow"
                        enabled: root.usable
                        iconSource: "qrc:/qt/qml/App/localai_delete.svg"
                        danger: true
                        chevron: false
                        title: qsTrId("localai.delete")
                        subtitle: qsTrId("localai.deleteSubtitle")
                        onClicked: root.pageState.requestDelete()
                    }
                }

                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    font.pixelSize: Units.fontSmall
                    opacity: 0.8
                    text: qsTrId("localai.note")
                }
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog

        objectName: "deleteModelDialog"
        title: qsTrId("localai.delete")
        confirmText: qsTrId("localai.confirmDelete")
        cancelText: qsTrId("localai.cancel")
        onConfirmed: root.pageState.deleteModel()
    }

    SnackBar {
        id: snack

        objectName: "localAiSnack"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingMedium
    }
}
