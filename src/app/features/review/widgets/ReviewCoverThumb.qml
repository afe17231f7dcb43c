pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import App

// The cover picture of a review list item.
//   candidates: list<string>, the picture addresses in trial order (ReviewThumbCandidates in C++
//               builds them from the item). The picture walks them itself; the same list again
//               keeps its place and its picture, another list starts at its first address.
//   radius: real, the corners' radius, the picture's too
// With no candidates a video-camera placeholder is shown; while a later address is tried after a
// failure, a searching icon; when every address failed, an "image not supported" icon stays.
Rectangle {
    id: root

    property list<string> candidates

    // FrigateAuthImage.Status and candidate index of the picture being shown.
    property int imageStatus: FrigateAuthImage.Loading
    property int imageIndex: 0
    readonly property bool shown: root.candidates.length > 0 && root.imageStatus === FrigateAuthImage.Ready
    readonly property bool searching: root.candidates.length > 0 && root.imageStatus === FrigateAuthImage.Loading
                                      && root.imageIndex > 0

    // A shown picture covers the veil: it is not drawn beneath it.
    color: root.shown ? "transparent" : ReviewThumbPalette.placeholder

    // The picture exists only with an address to fetch.
    Repeater {
        model: root.candidates.length > 0 ? 1 : 0

        FrigateAuthImage {
            id: picture

            objectName: "reviewCoverImage"
            width: root.width
            height: root.height
            services: AppServices
            radius: root.radius
            candidates: root.candidates
            onStatusChanged: root.imageStatus = picture.status
            onIndexChanged: root.imageIndex = picture.index
            Component.onCompleted: {
                root.imageStatus = picture.status;
                root.imageIndex = picture.index;
            }
        }
    }

    // The spinner and the icons exist only while shown: a list makes a cover for every tile it
    // scrolls into view, and most of them show their picture.
    Repeater {
        model: root.candidates.length > 0 && root.imageStatus === FrigateAuthImage.Loading && !root.searching ? 1 : 0

        BusyIndicator {
            anchors.centerIn: parent
            width: Units.iconXLarge
            height: Units.iconXLarge
            running: true
        }
    }

    Repeater {
        model: root.candidates.length === 0 || root.imageStatus === FrigateAuthImage.Error || root.searching ? 1 : 0

        IconImage {
            anchors.centerIn: parent
            sourceSize.width: Units.iconXLarge
            sourceSize.height: Units.iconXLarge
            color: AppTheme.colors.onSurfaceVariant
            source: root.candidates.length === 0 ? "qrc:/qt/qml/App/reviewthumb_videocam.svg"
                                                  : root.searching ? "qrc:/qt/qml/App/reviewthumb_image_search.svg"
                                                                   : "qrc:/qt/qml/App/reviewthumb_image_off.svg"
        }
    }
}
