import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// One row of a settings card: a square icon, a title, a one-line subtitle and a chevron (or what
// `trailing` shows); a divider above every row but the first.
ItemDelegate {
    id: root

    required property string rowKey
    required property string iconSource
    required property string titleText
    required property string subtitle
    property bool first: false
    property bool dangerous: false
    property bool busy: false
    // A short text before the chevron ("" for none).
    property string trailing: ""

    objectName: "settingsRow_" + root.rowKey
    Layout.fillWidth: true
    padding: Units.spacingMedium

    contentItem: RowLayout {
        // A row that ignores taps says so: dimmed as the style dims its own disabled controls.
        opacity: root.enabled ? 1 : 0.38
        spacing: Units.spacingMedium

        Rectangle {
            Layout.preferredWidth: Units.iconLarge + Units.spacingSmall
            Layout.preferredHeight: Units.iconLarge + Units.spacingSmall
            radius: Units.radiusMedium
            color: root.dangerous ? AppTheme.colors.errorContainer : AppTheme.colors.primaryContainer

            Image {
                anchors.centerIn: parent
                sourceSize.width: Units.iconMedium
                sourceSize.height: Units.iconMedium
                source: root.iconSource
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.spacingHairline

            Label {
                Layout.fillWidth: true
                text: root.titleText
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
                color: root.dangerous ? AppTheme.colors.error : AppTheme.colors.onSurface
            }
            Label {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                text: root.subtitle
                textFormat: Text.PlainText
                font.pixelSize: Units.fontCaption
                color: AppTheme.colors.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Label {
            objectName: "rowTrailing"
            visible: !root.busy && root.trailing !== ""
            text: root.trailing
            textFormat: Text.PlainText
            font.bold: true
            color: AppTheme.colors.onSurfaceVariant
        }
        BusyIndicator {
            visible: root.busy
            running: root.busy
            Layout.preferredWidth: Units.iconMedium
            Layout.preferredHeight: Units.iconMedium
        }
        Image {
            visible: !root.busy
            sourceSize.width: Units.iconMedium
            sourceSize.height: Units.iconMedium
            source: "setup_chevron.svg"
        }
    }

    Rectangle {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Units.spacingMedium
        anchors.rightMargin: Units.spacingMedium
        height: 1
        visible: !root.first
        color: AppTheme.colors.outlineVariant
    }
}
