pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The language choice: nothing changes until "Save", which hands the choice to the application's
// locale controller (it stores it and re-renders every text at once).
BottomSheet {
    id: root

    // The saved choice (SettingsPageState.Lang) and the one the radio rows show.
    property int saved: SettingsPageState.System
    property int pending: SettingsPageState.System
    // By SettingsPageState.Lang, in its order.
    readonly property list<string> labels: ["settings.followSystem", "settings.langZhHans", "settings.langZhHant",
        "settings.langEn"]

    signal chosen(int lang)

    function openWith(current: int) {
        root.saved = current;
        root.pending = current;
        root.open();
    }

    objectName: "languageSheet"
    openFraction: 0.62
    minFraction: 0.45
    maxFraction: 0.9
    title: qsTrId("settings.language")

    Label {
        objectName: "languageCurrent"
        Layout.leftMargin: Units.spacingLarge
        text: qsTrId("settings.current").arg(qsTrId(root.labels[root.saved]))
        textFormat: Text.PlainText
        color: AppTheme.colors.onSurfaceVariant
    }
    Repeater {
        model: root.labels

        RadioDelegate {
            required property string modelData
            required property int index

            objectName: "lang_" + index
            Layout.fillWidth: true
            text: qsTrId(modelData)
            checked: root.pending === index
            onClicked: root.pending = index
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        spacing: Units.spacingMedium

        Button {
            objectName: "languageCancel"
            Layout.fillWidth: true
            text: qsTrId("settings.cancel")
            onClicked: root.close()
        }
        Button {
            objectName: "languageSave"
            Layout.fillWidth: true
            highlighted: true
            text: qsTrId("settings.save")
            onClicked: {
                root.close();
                root.chosen(root.pending);
            }
        }
    }
}
