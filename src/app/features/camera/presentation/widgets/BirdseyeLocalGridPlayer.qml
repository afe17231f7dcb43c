pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import App

// The Birdseye entry drawn on the client: the latest frames of the cameras that take part.
Rectangle {
    id: root

    required property AppServices services
    property bool thumbnail: false

    readonly property BirdseyeLocalGridPlayerState gridState: BirdseyeLocalGridPlayerState {
        services: root.services
        thumbnail: root.thumbnail
    }
    readonly property int columns: root.gridState.columnCount(root.gridState.cells.length, root.width)
    readonly property int rows: root.gridState.rowCount(root.gridState.cells.length, root.columns)

    color: "black"

    LoadingOverlay {
        anchors.fill: parent
        visible: root.gridState.view === BirdseyeLocalGridPlayerState.Loading
    }

    ErrorCard {
        anchors.fill: parent
        visible: root.gridState.view === BirdseyeLocalGridPlayerState.Failed
        title: qsTrId("player.loadingFailed")
        detail: root.gridState.errorDetail
    }

    GridLayout {
        anchors.fill: parent
        visible: root.gridState.view === BirdseyeLocalGridPlayerState.Grid
        columns: root.columns
        rowSpacing: 1
        columnSpacing: 1

        Repeater {
            model: root.gridState.cells

            delegate: HttpSnapshotPlayer {
                required property var modelData

                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 1
                services: root.services
                // The cells are plain maps, which the 6.4 compiler reads only as QVariant.
                // qmllint disable compiler
                url: modelData.url
                interval: modelData.interval
                cacheKey: modelData.cacheKey
                // qmllint enable compiler
                silent: true
            }
        }
    }
}
