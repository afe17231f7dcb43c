pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// The theme choice: a mode and one of six seed colours, written through the application's theme
// store on "Done" (which restyles every window at once); "Cancel" or closing writes nothing.
BottomSheet {
    id: root

    property int pendingMode: ThemeMode.System
    property color pendingSeed: "transparent"
    property bool saving: false
    // By ThemeMode, in its order.
    readonly property list<string> modeLabels: ["settings.followSystem", "settings.light", "settings.dark"]
    readonly property list<url> modeIcons: ["qrc:/qt/qml/App/settings_phone.svg", "qrc:/qt/qml/App/settings_sun.svg",
        "qrc:/qt/qml/App/settings_moon.svg"]
    // Blue, teal, deep purple, orange, green and red of the Material palette.
    readonly property var seeds: ["#ff2196f3", "#ff009688", "#ff673ab7", "#ffff9800", "#ff4caf50", "#fff44336"]

    function openNow() {
        const prefs = AppTheme.prefs;
        root.pendingMode = prefs ? prefs.mode : ThemeMode.System;
        root.pendingSeed = prefs ? prefs.seedColor : AppTheme.seedColor;
        root.saving = false;
        root.open();
    }
    function save() {
        const prefs = AppTheme.prefs;
        if (!prefs || root.saving)
            return;
        root.saving = true;
        const ok = prefs.setMode(root.pendingMode) && prefs.setSeedColor(root.pendingSeed);
        root.saving = false;
        // A failed write leaves the sheet open for another try.
        if (ok)
            root.close();
    }

    objectName: "themeSheet"
    title: qsTrId("settings.themeSettings")

    Label {
        objectName: "themeCurrent"
        Layout.leftMargin: Units.spacingLarge
        text: qsTrId("settings.current").arg(qsTrId(root.modeLabels[root.pendingMode]))
        textFormat: Text.PlainText
        color: AppTheme.colors.onSurfaceVariant
    }
    Repeater {
        model: root.modeLabels

        RadioDelegate {
            required property string modelData
            required property int index

            objectName: "themeMode_" + index
            Layout.fillWidth: true
            text: qsTrId(modelData)
            icon.source: root.modeIcons[index]
            checked: root.pendingMode === index
            onClicked: root.pendingMode = index
        }
    }
    Label {
        Layout.leftMargin: Units.spacingLarge
        text: qsTrId("settings.themeColor")
        font.bold: true
    }
    Flow {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        spacing: Units.spacingMedium

        Repeater {
            model: root.seeds

            Rectangle {
                id: dot

                required property string modelData
                readonly property bool selected: Qt.colorEqual(root.pendingSeed, dot.modelData)

                objectName: "seed_" + dot.modelData.substring(3)
                width: dot.selected ? 44 : 38
                height: dot.width
                radius: dot.width / 2
                color: dot.modelData
                border.width: dot.selected ? 3 : 1
                border.color: dot.selected ? AppTheme.colors.onSurface : AppTheme.colors.outlineVariant

                Behavior on width {
                    NumberAnimation {
                        duration: 160
                    }
                }
                TapHandler {
                    onTapped: root.pendingSeed = dot.modelData
                }
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Units.spacingLarge
        Layout.rightMargin: Units.spacingLarge
        spacing: Units.spacingMedium

        Button {
            objectName: "themeCancel"
            Layout.fillWidth: true
            enabled: !root.saving
            text: qsTrId("settings.cancel")
            onClicked: root.close()
        }
        Button {
            objectName: "themeDone"
            Layout.fillWidth: true
            enabled: !root.saving
            highlighted: true
            icon.source: "qrc:/qt/qml/App/settings_check.svg"
            text: qsTrId("settings.done")
            onClicked: root.save()
        }
    }
}
