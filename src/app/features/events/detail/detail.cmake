# The event detail screen: its state, the event record and URL rules, the image views, the tabs.
target_sources(App PRIVATE
    features/events/detail/eventtexttable.cpp
    features/events/detail/eventrecord.h features/events/detail/eventrecord.cpp
    features/events/detail/eventdetailurls.h features/events/detail/eventdetailurls.cpp
    features/events/data/eventdetailrequests.h features/events/data/eventdetailrequests.cpp
    features/events/detail/eventdetailpagestate.h features/events/detail/eventdetailpagestate.cpp)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
app_qml_files(event_detail_qml
    features/events/detail/EventDetailPage.qml
    features/events/detail/EventAuthedImage.qml
    features/events/detail/EventImageBox.qml
    features/events/detail/EventImagePanel.qml
    features/events/detail/EventImageViewer.qml
    features/events/detail/EventInfoRow.qml
    features/events/detail/EventTabColumns.qml
    features/events/detail/EventDetailsTab.qml
    features/events/detail/EventSnapshotTab.qml
    features/events/detail/EventLifecycleTab.qml)
file(GLOB event_detail_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg)
app_qml_files(event_detail_icon_files ${event_detail_icons})
qt_target_qml_sources(App QML_FILES ${event_detail_qml} RESOURCES ${event_detail_icon_files})
