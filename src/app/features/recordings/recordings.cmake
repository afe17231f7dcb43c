# The recordings playback screen: its rules, its events request, page state, the painted day timeline and the page.
target_sources(App PRIVATE
    features/recordings/recordingstexttable.cpp
    features/recordings/data/playbackrules.h features/recordings/data/playbackrules.cpp
    features/recordings/data/recordingsapi.h features/recordings/data/recordingsapi.cpp
    features/recordings/presentation/playbackrowsmodel.h
    features/recordings/presentation/cameraplaybackpagestate.h features/recordings/presentation/cameraplaybackpagestate.cpp
    features/recordings/presentation/daytimelineitem.h features/recordings/presentation/daytimelineitem.cpp)
target_include_directories(App PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}/data
    ${CMAKE_CURRENT_LIST_DIR}/presentation)
app_qml_files(recordings_qml
    features/recordings/presentation/CameraPlaybackPage.qml
    features/recordings/presentation/PlaybackVideoCard.qml
    features/recordings/presentation/PlaybackTimelineCard.qml
    features/recordings/presentation/PlaybackActivityCard.qml
    features/recordings/presentation/PlaybackToolsSheet.qml)
qt_target_qml_sources(App QML_FILES ${recordings_qml})
