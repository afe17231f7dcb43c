pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// Picks one calendar day between `from` and `to` (inclusive). `picked` carries the chosen day at
// local midnight; cancelling picks nothing.
Dialog {
    id: root

    property date from: new Date(2020, 0, 1)
    property date to: new Date()
    property date selectedDate: new Date()
    property int shownYear: root.selectedDate.getFullYear()
    property int shownMonth: root.selectedDate.getMonth()

    signal picked(date day)

    function dayKey(d: var): int {
        return d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate();
    }
    function inRange(d: var): bool {
        const k = root.dayKey(d);
        return k >= root.dayKey(root.from) && k <= root.dayKey(root.to);
    }
    // Dates are `var` in signatures: Qt 6.4's qmllint crashes on `date` annotations.
    // The 42 days shown for the month, from the Monday on or before its first day.
    function cellDate(index: int): var {
        const first = new Date(root.shownYear, root.shownMonth, 1);
        const lead = (first.getDay() + 6) % 7;
        return new Date(root.shownYear, root.shownMonth, 1 - lead + index);
    }
    function stepMonth(delta: int) {
        const m = root.shownMonth + delta;
        root.shownYear += Math.floor(m / 12);
        root.shownMonth = ((m % 12) + 12) % 12;
    }
    function pick(d: var) {
        if (!root.inRange(d))
            return;
        root.selectedDate = new Date(d.getFullYear(), d.getMonth(), d.getDate());
        root.picked(root.selectedDate);
        root.close();
    }

    modal: true
    anchors.centerIn: parent
    padding: Units.spacingMedium
    onAboutToShow: {
        root.shownYear = root.selectedDate.getFullYear();
        root.shownMonth = root.selectedDate.getMonth();
    }

    ColumnLayout {
        spacing: Units.spacingSmall

        RowLayout {
            Layout.fillWidth: true

            ToolButton {
                objectName: "previousMonth"
                text: "‹"
                enabled: root.shownYear * 12 + root.shownMonth > root.from.getFullYear() * 12 + root.from.getMonth()
                ToolTip.text: qsTrId("previousMonth")
                ToolTip.visible: hovered
                onClicked: root.stepMonth(-1)
            }
            Label {
                objectName: "shownMonth"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                // Qt 6.4's compiler cannot pick among QLocale's overloads.
                text: Qt.locale(AppLocalizations.resolvedLocale).standaloneMonthName(root.shownMonth) + " " + root.shownYear // qmllint disable compiler
                font.pixelSize: Units.fontTitle
            }
            ToolButton {
                objectName: "nextMonth"
                text: "›"
                enabled: root.shownYear * 12 + root.shownMonth < root.to.getFullYear() * 12 + root.to.getMonth()
                ToolTip.text: qsTrId("nextMonth")
                ToolTip.visible: hovered
                onClicked: root.stepMonth(1)
            }
        }
        Row {
            Repeater {
                model: 7

                delegate: Label {
                    id: dayName

                    required property int index

                    objectName: "weekday" + dayName.index
                    width: Units.iconXLarge + Units.spacingMedium * 2
                    horizontalAlignment: Text.AlignHCenter
                    // The app's language, not the system's: a C locale names the days "1".."7".
                    // Qt 6.4's compiler cannot pick among QLocale's overloads.
                    text: Qt.locale(AppLocalizations.resolvedLocale).dayName((dayName.index + 1) % 7, Locale.ShortFormat) // qmllint disable compiler
                    opacity: 0.7
                }
            }
        }
        Grid {
            id: grid

            objectName: "monthGrid"
            Layout.fillWidth: true
            columns: 7

            Repeater {
                model: 42

                delegate: Label {
                    id: cell

                    required property int index
                    readonly property date date: root.cellDate(cell.index)
                    readonly property bool inMonth: cell.date.getMonth() === root.shownMonth
                    readonly property bool chosen: root.dayKey(cell.date) === root.dayKey(root.selectedDate)

                    width: Units.iconXLarge + Units.spacingMedium * 2
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    padding: Units.spacingSmall
                    text: cell.date.getDate()
                    opacity: cell.inMonth && root.inRange(cell.date) ? 1 : 0.35
                    font.bold: root.dayKey(cell.date) === root.dayKey(new Date())
                    color: cell.chosen ? AppTheme.colors.onPrimary : AppTheme.colors.onSurface

                    background: Rectangle {
                        radius: height / 2
                        color: AppTheme.colors.primary
                        visible: cell.chosen
                    }
                    TapHandler {
                        onTapped: root.pick(cell.date)
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "dateCancel"
            text: qsTrId("cancel")
            flat: true
            onClicked: root.reject()
        }
    }
}
