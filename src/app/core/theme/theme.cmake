target_sources(App PRIVATE
    core/theme/hctcolor.h core/theme/hctcolor.cpp
    core/theme/tonalpalette.h core/theme/tonalpalette.cpp
    core/theme/colorscheme.h core/theme/colorscheme.cpp
    core/theme/themecolors.h core/theme/themecolors.cpp
    core/theme/apptheme.h core/theme/apptheme.cpp
    core/theme/themeprefs.h
    core/theme/themeprefsnotifier.h core/theme/themeprefsnotifier.cpp
    core/theme/responsivelayout.h core/theme/responsivelayout.cpp
    core/theme/units.h
)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
app_qml_files(theme_qml core/theme/AdaptivePageContainer.qml)
qt_target_qml_sources(App QML_FILES ${theme_qml})
