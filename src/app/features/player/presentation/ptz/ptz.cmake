# The camera player's PTZ tab: the panel, its state and the tab state that loads the camera's PTZ
# information and publishes the commands.
target_sources(App PRIVATE
    features/player/presentation/ptz/ptzpanelstate.h features/player/presentation/ptz/ptzpanelstate.cpp
    features/player/presentation/ptz/ptztabstate.h features/player/presentation/ptz/ptztabstate.cpp
    features/player/presentation/ptz/ptztexttable.cpp
)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
app_qml_files(ptz_qml
    features/player/presentation/ptz/PtzTab.qml
    features/player/presentation/ptz/PtzPanel.qml
    features/player/presentation/ptz/PtzPad.qml
    features/player/presentation/ptz/PtzStrip.qml
    features/player/presentation/ptz/PtzSettingsSheet.qml)
qt_target_qml_sources(App QML_FILES ${ptz_qml})
