target_sources(App PRIVATE
    features/player/presentation/today/todayactivity.h features/player/presentation/today/todayactivity.cpp
    features/player/presentation/today/todaypanelstate.h features/player/presentation/today/todaypanelstate.cpp
    features/player/presentation/today/todaytexttable.cpp
)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
app_qml_files(today_qml features/player/presentation/today/TodayPanel.qml
    features/player/presentation/today/TodayThumb.qml)
file(GLOB today_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg)
app_qml_files(today_icon_files ${today_icons})
qt_target_qml_sources(App QML_FILES ${today_qml} RESOURCES ${today_icon_files})
