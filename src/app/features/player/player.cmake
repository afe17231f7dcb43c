app_qml_files(player_qml
    features/player/presentation/CameraPlayerPage.qml
    features/player/presentation/TodayPanel.qml
    features/player/presentation/PtzTab.qml
    features/player/presentation/TwoWayTalkPanel.qml)
qt_target_qml_sources(App QML_FILES ${player_qml})
include(${CMAKE_CURRENT_LIST_DIR}/presentation/today/today.cmake)
