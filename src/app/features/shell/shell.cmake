target_sources(App PRIVATE
    features/shell/shelltexttable.cpp
    features/shell/splashpagestate.h features/shell/splashpagestate.cpp
    features/shell/homeshellstate.h features/shell/homeshellstate.cpp
    features/shell/shellsectionsmodel.h features/shell/shellsectionsmodel.cpp
)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
app_qml_files(shell_qml
    features/shell/SplashPage.qml
    features/shell/HomeShell.qml
    features/shell/ShellSectionHost.qml
    features/shell/ShellSidebar.qml
    features/shell/ShellSidebarEntry.qml
    features/shell/ShellBottomBar.qml
    features/shell/ShellBottomBarItem.qml
    features/shell/ShellBadge.qml
    features/shell/ShellNarrowLayout.qml
    features/shell/ShellWideLayout.qml
    features/shell/ShellContentPanel.qml)
file(GLOB shell_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg)
app_qml_files(shell_icon_files ${shell_icons})
set_source_files_properties(features/shell/images/frigate.png PROPERTIES QT_RESOURCE_ALIAS assets/images/frigate.png)
qt_target_qml_sources(App QML_FILES ${shell_qml} RESOURCES ${shell_icon_files} features/shell/images/frigate.png)
