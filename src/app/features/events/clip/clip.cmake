# The event's clip: the inline player and its save, and the full-screen player page.
target_sources(App PRIVATE
    features/events/clip/cliptexttable.cpp
    features/events/clip/clippalette.h
    features/events/clip/eventclipstate.h features/events/clip/eventclipstate.cpp
    features/events/clip/eventclipfullscreenstate.h features/events/clip/eventclipfullscreenstate.cpp)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
app_qml_files(event_clip_qml
    features/events/clip/ClipRoundButton.qml
    features/events/clip/EventClipView.qml
    features/events/clip/EventClipFullscreenPage.qml)
file(GLOB event_clip_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg)
app_qml_files(event_clip_icon_files ${event_clip_icons})
qt_target_qml_sources(App QML_FILES ${event_clip_qml} RESOURCES ${event_clip_icon_files})
