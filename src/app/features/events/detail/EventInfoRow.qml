import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import App

// A fact of the event: its name in a narrow muted column, the value beside it; an edit button
// at the end when the row is editable.
RowLayout {
    id: root

    required property string label
    required property string value
    property bool editable: false
    /// Lines the value may take before it is cut with "…"; unbounded by default.
    property alias maxLines: valueText.maximumLineCount

    signal edit

    spacing: Units.spacingSmall

    Label {
        Layout.preferredWidth: 82
        Layout.alignment: Qt.AlignTop
        text: root.label
        font.pixelSize: Units.fontSmall
        color: AppTheme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
    Label {
        id: valueText

        objectName: "value"
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        text: root.value
        textFormat: Text.PlainText
        wrapMode: Text.WrapAnywhere
        elide: Text.ElideRight
    }
    ToolButton {
        objectName: "editButton"
        visible: root.editable
        icon.source: "qrc:/qt/qml/App/event_edit.svg"
        icon.width: Units.iconSmall
        icon.height: Units.iconSmall
        padding: 0
        Layout.preferredHeight: Units.iconXLarge
        Layout.preferredWidth: Units.iconXLarge
        Layout.alignment: Qt.AlignTop
        ToolTip.text: qsTrId("event.edit")
        ToolTip.visible: hovered
        onClicked: root.edit()
    }
}
