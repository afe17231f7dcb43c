target_sources(App PRIVATE
    core/widgets/backnavigation.h core/widgets/backnavigation.cpp
    core/widgets/frameswapwatch.h core/widgets/frameswapwatch.cpp
    core/widgets/frigateauthimage.h core/widgets/frigateauthimage.cpp
    core/widgets/imagecache.h core/widgets/imagecache.cpp
    core/widgets/savefiledialogpresenter.h core/widgets/savefiledialogpresenter.cpp
    core/widgets/shellsections.h core/widgets/shellsections.cpp
)
set_source_files_properties(core/widgets/AppNavigator.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
app_qml_files(widgets_qml
    core/widgets/AppMenu.qml
    core/widgets/AppNavigator.qml
    core/widgets/BottomSheet.qml
    core/widgets/ChoiceChip.qml
    core/widgets/ConfirmDialog.qml
    core/widgets/DatePickerDialog.qml
    core/widgets/SaveFileDialog.qml
    core/widgets/SnackBar.qml
    core/widgets/SectionCard.qml
    core/widgets/PlayerControls.qml)
app_qml_files(widgets_icons core/widgets/icons/player_play.svg core/widgets/icons/player_pause.svg)
qt_target_qml_sources(App QML_FILES ${widgets_qml} RESOURCES ${widgets_icons})
# FrigateAuthImage is a QML_ELEMENT: qmltyperegistrar needs its folder on the include path.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
