pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import App

// The cover picture of a review list item.
//   candidates: list<string>, the picture addresses in trial order (ReviewThumbCandidates in C++
//               builds them from the item). They are fetched one at a time with the session's
//               media headers; a failure moves to the next one. A new list starts again at its
//               first address, the same list keeps its place.
// With no candidates a video-camera placeholder is shown; when every address failed, an
// "image not supported" icon stays.
Rectangle {
    id: root

    property list<string> candidates

    readonly property string currentUrl: walker.currentUrl
    // FrigateAuthImage.Status of the picture being shown.
    property int imageStatus: FrigateAuthImage.Loading
    readonly property bool shown: root.candidates.length > 0 && root.imageStatus === FrigateAuthImage.Ready

    color: ReviewThumbPalette.placeholder

    ReviewThumbWalker {
        id: walker

        candidates: root.candidates
    }

    // The picture exists only with an address to fetch: an empty one would ask for the server's root.
    Repeater {
        model: root.candidates.length > 0 ? 1 : 0

        FrigateAuthImage {
            id: picture

            objectName: "reviewCoverImage"
            width: root.width
            height: root.height
            services: AppServices
            url: walker.currentUrl
            onErrorShown: walker.advance()
            onStatusChanged: root.imageStatus = picture.status
            Component.onCompleted: root.imageStatus = picture.status
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        width: Units.iconXLarge
        height: Units.iconXLarge
        visible: root.candidates.length > 0 && root.imageStatus === FrigateAuthImage.Loading
        running: visible
    }

    IconImage {
        anchors.centerIn: parent
        visible: root.candidates.length === 0 || root.imageStatus === FrigateAuthImage.Error
        sourceSize.width: Units.iconXLarge
        sourceSize.height: Units.iconXLarge
        color: AppTheme.colors.onSurfaceVariant
        source: root.candidates.length === 0 ? "qrc:/qt/qml/App/reviewthumb_videocam.svg"
                                              : walker.onLast ? "qrc:/qt/qml/App/reviewthumb_image_off.svg"
                                                              : "qrc:/qt/qml/App/reviewthumb_image_search.svg"
    }
}
