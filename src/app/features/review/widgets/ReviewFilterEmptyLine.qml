import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A title and a muted subtitle where a filter card has nothing to choose from.
ColumnLayout {
    property alias title: titleLabel.text
    property alias subtitle: subtitleLabel.text

    Layout.fillWidth: true
    spacing: Units.spacingHairline

    Label {
        id: titleLabel

        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }
    Label {
        id: subtitleLabel

        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontSmall
        color: AppTheme.colors.onSurfaceVariant
    }
}
