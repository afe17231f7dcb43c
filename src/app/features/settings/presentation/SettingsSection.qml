pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A heading above a card of rows. The page gives the rows' texts and hears which row was tapped.
ColumnLayout {
    id: root

    // The section's roles (its key and its title's text id), and the screen's rows with the roles
    // section, key, title (a text id), glyph (icon file), page (a page name or ""), danger and lead (first
    // of its section); the card shows those of this section.
    required property string key
    required property string title
    required property var rows
    property bool locked: false
    // The screen answers each row's subtitle, visibility, state and spinner, so they follow its
    // state and language.
    required property SettingsRowRules rules

    signal activated(string key, string page, string title)

    objectName: "settingsSection_" + root.key
    spacing: Units.spacingSmall

    Label {
        Layout.leftMargin: Units.spacingTiny
        text: qsTrId(root.title)
        textFormat: Text.PlainText
        font.pixelSize: Units.fontCaption
        font.weight: Font.ExtraBold
        font.letterSpacing: 0.4
        color: AppTheme.colors.onSurfaceVariant
    }
    Rectangle {
        objectName: "settingsCard"
        Layout.fillWidth: true
        implicitHeight: rowColumn.implicitHeight
        radius: Units.radiusLarge
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant
        clip: true

        ColumnLayout {
            id: rowColumn

            width: parent.width
            spacing: 0

            Repeater {
                model: root.rows

                SettingsRow {
                    id: row

                    required property string key
                    required property string title
                    required property string glyph
                    required property string page
                    required property bool danger
                    required property string section
                    required property bool lead

                    rowKey: row.key
                    iconSource: row.glyph
                    titleText: qsTrId(row.title)
                    subtitle: root.rules.subtitleOf(row.key)
                    dangerous: row.danger
                    first: row.lead
                    visible: row.section === root.key && root.rules.rowVisible(row.key)
                    // The actions report a finished cache walk whenever it ends, also while the
                    // page is being taken down and this section has gone.
                    enabled: root ? !root.locked && root.rules.rowEnabled(row.key) : false
                    busy: root ? root.rules.rowBusy(row.key) : false
                    trailing: root ? root.rules.trailingOf(row.key) : ""
                    onClicked: root.activated(row.key, row.page, row.title)
                }
            }
        }
    }
}
