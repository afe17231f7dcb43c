app_qml_files(player_qml
    features/player/presentation/CameraPlayerPage.qml)
qt_target_qml_sources(App QML_FILES ${player_qml})
include(${CMAKE_CURRENT_LIST_DIR}/presentation/today/today.cmake)

# The camera player: the single-camera page with its zoomable pager, fullscreen and action bar.
target_sources(App PRIVATE
    features/player/cplayertexttable.cpp
    features/player/playerstate.h features/player/playerstate.cpp
    features/player/data/todayapi.h features/player/data/todayapi.cpp
    features/player/presentation/viewportzoom.h features/player/presentation/viewportzoom.cpp
    features/player/data/cameraconfigswitches.h features/player/data/cameraconfigswitches.cpp
    features/player/presentation/camerafullscreenstate.h features/player/presentation/camerafullscreenstate.cpp
    features/player/presentation/cameraplayerpagestate.h features/player/presentation/cameraplayerpagestate.cpp)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/data ${CMAKE_CURRENT_LIST_DIR}/presentation)
app_qml_files(cplayer_qml
    features/player/presentation/CameraViewport.qml
    features/player/presentation/CameraActionBar.qml
    features/player/presentation/CameraPlayerTabs.qml
    features/player/presentation/CameraFullscreenPage.qml)
file(GLOB cplayer_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/presentation/icons/*.svg)
app_qml_files(cplayer_icon_files ${cplayer_icons})
qt_target_qml_sources(App QML_FILES ${cplayer_qml} RESOURCES ${cplayer_icon_files})
