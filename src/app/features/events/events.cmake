app_qml_files(events_qml
    features/events/presentation/EventsPage.qml)
qt_target_qml_sources(App QML_FILES ${events_qml})
include(${CMAKE_CURRENT_LIST_DIR}/detail/detail.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/clip/clip.cmake)
