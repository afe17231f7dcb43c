# Two-way talk: relay signalling, the WebRTC audio pipeline and the Talk tab's state.
pkg_check_modules(TALKGST REQUIRED IMPORTED_TARGET
    gstreamer-1.0 gstreamer-sdp-1.0 gstreamer-webrtc-1.0 nice)
target_sources(App PRIVATE
    features/player/presentation/talk/talktexttable.cpp
    features/player/presentation/talk/talksignalling.h features/player/presentation/talk/talksignalling.cpp
    features/player/presentation/talk/talkpipeline.h features/player/presentation/talk/talkpipeline.cpp
    features/player/presentation/talk/twowaytalkpanelstate.h features/player/presentation/talk/twowaytalkpanelstate.cpp)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The GStreamer side is a library of its own beside libApp, loaded on first use
# (talkpipeline.cpp): App links none of GStreamer, its WebRTC stack or libnice.
add_library(AppTalk MODULE features/player/presentation/talk/gsttalkpipeline.cpp)
set_target_properties(AppTalk PROPERTIES AUTOMOC ON LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(AppTalk PRIVATE App PkgConfig::TALKGST)
app_set_warnings(AppTalk)
file(GLOB talk_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg)
app_qml_files(talk_qml features/player/presentation/talk/TwoWayTalkPanel.qml)
app_qml_files(talk_icon_files ${talk_icons})
qt_target_qml_sources(App QML_FILES ${talk_qml} RESOURCES ${talk_icon_files})
