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
    readonly property bool shown: picture.status === FrigateAuthImage.Ready

    color: ReviewThumbPalette.placeholder

    ReviewThumbWalker {
        id: walker

        candidates: root.candidates
    }

    FrigateAuthImage {
        id: picture

        objectName: "reviewCoverImage"
        anchors.fill: parent
        visible: root.candidates.length > 0
        services: AppServices
        url: walker.currentUrl
        onErrorShown: walker.advance()
    }

    BusyIndicator {
        anchors.centerIn: parent
        width: Units.iconXLarge
        height: Units.iconXLarge
        visible: root.candidates.length > 0 && picture.status === FrigateAuthImage.Loading
        running: visible
    }

    IconImage {
        anchors.centerIn: parent
        visible: root.candidates.length === 0 || picture.status === FrigateAuthImage.Error
        sourceSize.width: Units.iconXLarge
        sourceSize.height: Units.iconXLarge
        color: AppTheme.colors.onSurfaceVariant
        source: root.candidates.length === 0 ? "qrc:/qt/qml/App/reviewthumb_videocam.svg"
                                              : walker.onLast ? "qrc:/qt/qml/App/reviewthumb_image_off.svg"
                                                              : "qrc:/qt/qml/App/reviewthumb_image_search.svg"
    }
}
