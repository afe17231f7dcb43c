# Two-way talk: relay signalling, the WebRTC audio pipeline and the Talk tab's state.
pkg_check_modules(TALKGST REQUIRED IMPORTED_TARGET
    gstreamer-1.0 gstreamer-sdp-1.0 gstreamer-webrtc-1.0 nice)
target_sources(App PRIVATE
    features/player/presentation/talk/talktexttable.cpp
    features/player/presentation/talk/talksignalling.h features/player/presentation/talk/talksignalling.cpp
    features/player/presentation/talk/talkpipeline.h features/player/presentation/talk/talkpipeline.cpp
    features/player/presentation/talk/twowaytalkpanelstate.h features/player/presentation/talk/twowaytalkpanelstate.cpp)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(App PRIVATE PkgConfig::TALKGST)
file(GLOB talk_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg)
app_qml_files(talk_qml features/player/presentation/talk/TwoWayTalkPanel.qml)
app_qml_files(talk_icon_files ${talk_icons})
qt_target_qml_sources(App QML_FILES ${talk_qml} RESOURCES ${talk_icon_files})
