import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import App

// What a review tab shows when it has nothing: the tab's icon and name and a short message.
//   type: int, the tab (0 events, 1 alerts, 2 detections, 3 motion)
Item {
    id: root

    property int type

    implicitWidth: column.implicitWidth + 2 * Units.spacingXLarge
    implicitHeight: column.implicitHeight + 2 * Units.spacingXLarge

    Column {
        id: column

        anchors.centerIn: parent
        spacing: 0

        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            sourceSize.width: Units.spacingXXLarge
            sourceSize.height: Units.spacingXXLarge
            color: AppTheme.colors.onSurfaceVariant
            source: ReviewThumbTabs.icon(root.type)
        }
        Item {
            width: 1
            height: Units.spacingCompact
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTrId(ReviewThumbTabs.labelKey(root.type))
            font.pixelSize: Units.fontHeadline
        }
        Item {
            width: 1
            height: Units.spacingXSmall
        }
        Label {
            objectName: "reviewEmptyMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width - 2 * Units.spacingXLarge)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.type === 0 ? qsTrId("reviewthumb.emptyEvents") : qsTrId("reviewthumb.emptyOther")
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
