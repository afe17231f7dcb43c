pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as M
import QtQuick.Layouts
import App

// The server's custom classification models: pick or type a model, then sort its train images
// into categories, delete images from either list and start training.
Page {
    id: root

    objectName: "classificationManagerPage"

    readonly property ClassificationManagerPageState pageState: ClassificationManagerPageState {
        services: AppServices
        windowWidth: root.Window.width
    }
    readonly property bool narrow: !ResponsiveLayout.isTablet(root.Window.width)
    readonly property int pullDistance: Units.spacingXXLarge + Units.spacingXLarge

    Connections {
        target: root.pageState
        function onMessage(text: string) {
            snack.show(text);
        }
        function onConfirmRequested(title: string, question: string, confirmText: string) {
            confirmDialog.title = title;
            confirmDialog.text = question;
            confirmDialog.confirmText = confirmText;
            confirmDialog.open();
        }
        function onCategorizeRequested() {
            categoryField.text = "";
            categorizeSheet.open();
        }
        function onCategorizeDone() {
            categorizeSheet.close();
        }
    }

    header: ToolBar {
        M.Material.background: AppTheme.colors.surface
        M.Material.foreground: AppTheme.colors.onSurface
        RowLayout {
            anchors.fill: parent
            spacing: Units.spacingSmall

            ToolButton {
                objectName: "classificationBack"
                icon.source: "qrc:/qt/qml/App/classification_back.svg"
                onClicked: AppNavigator.back()
            }
            Label {
                Layout.fillWidth: true
                text: qsTrId("classification.title")
                elide: Text.ElideRight
                font.pixelSize: Units.fontTitle
                font.bold: true
            }
            BusyIndicator {
                objectName: "classificationRefreshing"
                visible: root.pageState.refreshing
                running: visible
                Layout.preferredWidth: Units.iconXLarge
                Layout.preferredHeight: Units.iconXLarge
            }
            ToolButton {
                objectName: "classificationRefresh"
                visible: !root.pageState.refreshing
                icon.source: "qrc:/qt/qml/App/classification_refresh.svg"
                ToolTip.visible: hovered
                ToolTip.text: qsTrId("classification.refresh")
                onClicked: root.pageState.refresh()
            }
        }
    }

    component InfoCard: Rectangle {
        id: card

        default property alias content: cardColumn.data
        property real padding: Units.spacingLarge

        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 2 * card.padding
        radius: Units.radiusLarge
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant

        ColumnLayout {
            id: cardColumn

            anchors.fill: parent
            anchors.margins: card.padding
            spacing: Units.spacingMedium
        }
    }
    component InlineBox: Rectangle {
        id: box

        property string iconSource: ""
        property string text: ""
        property bool failure: false

        Layout.fillWidth: true
        implicitHeight: boxRow.implicitHeight + 2 * Units.spacingMedium
        radius: Units.radiusMedium
        color: box.failure ? AppTheme.colors.errorContainer : AppTheme.colors.surfaceContainerHighest

        RowLayout {
            id: boxRow

            anchors.fill: parent
            anchors.margins: Units.spacingMedium
            spacing: Units.spacingMedium

            IconImage {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: Units.iconMedium
                Layout.preferredHeight: Units.iconMedium
                visible: box.iconSource !== ""
                source: box.iconSource
                color: box.failure ? AppTheme.colors.onErrorContainer : AppTheme.colors.primary
            }
            Label {
                objectName: "inlineBoxText"
                Layout.fillWidth: true
                text: box.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.bold: box.failure
                color: box.failure ? AppTheme.colors.onErrorContainer : AppTheme.colors.onSurface
            }
        }
    }
    component SectionHeader: RowLayout {
        id: sectionHeader

        property string iconSource: ""
        property string title: ""
        property int count: 0

        Layout.fillWidth: true
        Layout.topMargin: Units.spacingMedium
        spacing: Units.spacingSmall

        IconImage {
            Layout.preferredWidth: Units.iconSmall
            Layout.preferredHeight: Units.iconSmall
            source: sectionHeader.iconSource
            color: AppTheme.colors.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            text: sectionHeader.title
            font.pixelSize: Units.fontSmall
            font.bold: true
            color: AppTheme.colors.onSurfaceVariant
        }
        Label {
            objectName: "sectionCount"
            text: String(sectionHeader.count)
            font.bold: true
            color: AppTheme.colors.onSurfaceVariant
        }
    }
    component EmptyState: ColumnLayout {
        id: emptyState

        property string title: ""
        property string message: ""

        Layout.fillWidth: true
        Layout.topMargin: Units.spacingMedium
        Layout.bottomMargin: Units.spacingMedium
        spacing: Units.spacingSmall

        IconImage {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Units.iconXLarge * 1.5
            Layout.preferredHeight: Units.iconXLarge * 1.5
            source: "qrc:/qt/qml/App/classification_inbox.svg"
            color: AppTheme.colors.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: emptyState.title
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: emptyState.message
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }

    AdaptivePageContainer {
        anchors.fill: parent
        fill: true
        compactMaxWidth: 760
        mediumMaxWidth: 900
        wideMaxWidth: 1000

        Flickable {
            id: body

            objectName: "classificationBody"
            anchors.fill: parent
            contentWidth: width
            contentHeight: content.implicitHeight + 2 * Units.spacingLarge
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            onDragEnded: {
                if (body.contentY < -root.pullDistance)
                    root.pageState.refresh();
            }

            ColumnLayout {
                id: content

                y: Units.spacingLarge
                width: body.width
                spacing: Units.spacingMedium

                InfoCard {
                    objectName: "modelCard"

                    Label {
                        text: qsTrId("classification.model")
                        font.pixelSize: Units.fontTitle
                        font.bold: true
                    }
                    Label {
                        text: qsTrId("classification.fieldLabel")
                        font.pixelSize: Units.fontSmall
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Units.spacingSmall

                        IconImage {
                            Layout.preferredWidth: Units.iconMedium
                            Layout.preferredHeight: Units.iconMedium
                            source: "qrc:/qt/qml/App/classification_category.svg"
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        TextField {
                            id: modelField

                            objectName: "modelField"
                            Layout.fillWidth: true
                            placeholderText: qsTrId("classification.fieldHint")
                            text: root.pageState.fieldText
                            onTextEdited: root.pageState.fieldText = modelField.text
                            onAccepted: {
                                modelField.focus = false;
                                root.pageState.manualLoad();
                            }
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: Units.spacingSmall

                        Repeater {
                            model: root.pageState.suggestions

                            ChoiceChip {
                                required property string modelData

                                objectName: "modelChip_" + modelData
                                text: modelData
                                selected: modelData === root.pageState.currentModel
                                onClicked: root.pageState.chooseSuggestion(modelData)
                            }
                        }
                        Button {
                            objectName: "noSuggestionsChip"
                            visible: root.pageState.suggestions.length === 0
                            enabled: false
                            flat: true
                            text: qsTrId("classification.noSuggestions")
                        }
                    }
                    InlineBox {
                        objectName: "statusNotice"
                        visible: root.pageState.notice !== ClassificationManagerPageState.NoNotice
                        iconSource: root.pageState.notice === ClassificationManagerPageState.AdminNotice
                                    ? "qrc:/qt/qml/App/classification_admin.svg"
                                    : root.pageState.notice === ClassificationManagerPageState.HtmlNotice
                                      ? "qrc:/qt/qml/App/classification_route.svg"
                                      : "qrc:/qt/qml/App/classification_info.svg"
                        text: root.pageState.notice === ClassificationManagerPageState.AdminNotice
                              ? qsTrId("classification.adminError")
                              : root.pageState.notice === ClassificationManagerPageState.HtmlNotice
                                ? qsTrId("classification.htmlError") : qsTrId("classification.noModels")
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Units.spacingMedium

                        Button {
                            objectName: "loadButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            enabled: !root.pageState.loading
                            icon.source: "qrc:/qt/qml/App/classification_search.svg"
                            text: qsTrId("classification.load")
                            onClicked: {
                                modelField.focus = false;
                                root.pageState.manualLoad();
                            }
                        }
                        Button {
                            objectName: "trainButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            highlighted: true
                            enabled: !root.pageState.training
                            icon.source: root.pageState.training ? "" : "qrc:/qt/qml/App/classification_school.svg"
                            text: root.pageState.training ? qsTrId("classification.training")
                                                          : qsTrId("classification.train")
                            onClicked: root.pageState.askTrain()

                            BusyIndicator {
                                anchors.left: parent.left
                                anchors.leftMargin: Units.spacingMedium
                                anchors.verticalCenter: parent.verticalCenter
                                height: parent.height * 0.5
                                width: height
                                visible: root.pageState.training
                                running: visible
                            }
                        }
                    }
                }
                InlineBox {
                    objectName: "errorBox"
                    visible: root.pageState.errorText !== ""
                    failure: true
                    iconSource: "qrc:/qt/qml/App/classification_error.svg"
                    text: root.pageState.errorText
                }
                BusyIndicator {
                    objectName: "classificationLoading"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: Units.spacingXLarge
                    visible: root.pageState.loading
                    running: visible
                }
                ColumnLayout {
                    objectName: "classificationSections"
                    Layout.fillWidth: true
                    visible: !root.pageState.loading
                    spacing: Units.spacingMedium

                    SectionHeader {
                        objectName: "trainHeader"
                        iconSource: "qrc:/qt/qml/App/classification_photo.svg"
                        title: qsTrId("classification.trainImages")
                        count: root.pageState.trainImages.count
                    }
                    InfoCard {
                        padding: Units.spacingMedium

                        Repeater {
                            model: root.pageState.trainImages

                            ClassificationTrainRow {
                                Layout.fillWidth: true
                                narrow: root.narrow
                                onCategorizeClicked: imageId => root.pageState.askCategorize(imageId)
                                onDeleteClicked: imageId => root.pageState.askDeleteTrainImage(imageId)
                            }
                        }
                        EmptyState {
                            objectName: "noTrainImages"
                            visible: root.pageState.trainImages.count === 0
                            title: qsTrId("classification.noTrainTitle")
                            message: qsTrId("classification.noTrainMessage")
                        }
                    }
                    SectionHeader {
                        objectName: "datasetHeader"
                        iconSource: "qrc:/qt/qml/App/classification_library.svg"
                        title: qsTrId("classification.datasetCategories")
                        count: root.pageState.categories.count
                    }
                    InfoCard {
                        padding: Units.spacingSmall

                        Repeater {
                            model: root.pageState.categories

                            ClassificationCategoryTile {
                                Layout.fillWidth: true
                                onDeleteClicked: (category, imageId) => root.pageState.askDeleteDatasetImage(category, imageId)
                            }
                        }
                        EmptyState {
                            objectName: "noCategories"
                            visible: root.pageState.categories.count === 0
                            title: qsTrId("classification.noDatasetTitle")
                            message: qsTrId("classification.noDatasetMessage")
                        }
                    }
                }
                InlineBox {
                    objectName: "tipBox"
                    iconSource: "qrc:/qt/qml/App/classification_tip.svg"
                    text: qsTrId("classification.tip")
                }
            }
        }
    }

    ConfirmDialog {
        id: confirmDialog

        objectName: "classificationConfirm"
        cancelText: qsTrId("classification.cancel")
        onConfirmed: root.pageState.confirm()
        onClosed: root.pageState.dismiss()
    }

    BottomSheet {
        id: categorizeSheet

        objectName: "categorizeSheet"
        title: qsTrId("classification.sheetTitle")

        Label {
            objectName: "categorizeImageName"
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            Layout.rightMargin: Units.spacingLarge
            text: root.pageState.categorizeImageName
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: AppTheme.colors.onSurfaceVariant
        }
        Label {
            Layout.leftMargin: Units.spacingLarge
            text: qsTrId("classification.targetCategory")
            font.pixelSize: Units.fontSmall
            color: AppTheme.colors.onSurfaceVariant
        }
        TextField {
            id: categoryField

            objectName: "categoryField"
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            Layout.rightMargin: Units.spacingLarge
            enabled: !root.pageState.categorizeSaving
            placeholderText: qsTrId("classification.targetHint")
            onAccepted: root.pageState.categorize(categoryField.text)
        }
        InlineBox {
            objectName: "categorizeError"
            Layout.leftMargin: Units.spacingLarge
            Layout.rightMargin: Units.spacingLarge
            visible: root.pageState.categorizeError !== ""
            failure: true
            text: root.pageState.categorizeError
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingLarge
            Layout.rightMargin: Units.spacingLarge
            spacing: Units.spacingMedium

            Button {
                objectName: "categorizeCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                enabled: !root.pageState.categorizeSaving
                text: qsTrId("classification.cancel")
                onClicked: categorizeSheet.close()
            }
            Button {
                objectName: "categorizeMove"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                highlighted: true
                enabled: !root.pageState.categorizeSaving
                text: root.pageState.categorizeSaving ? "" : qsTrId("classification.move")

                BusyIndicator {
                    anchors.centerIn: parent
                    height: parent.height * 0.6
                    width: height
                    visible: root.pageState.categorizeSaving
                    running: visible
                }
                onClicked: root.pageState.categorize(categoryField.text)
            }
        }
    }

    SnackBar {
        id: snack

        objectName: "classificationSnack"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingLarge
    }
}
