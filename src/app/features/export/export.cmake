target_sources(App PRIVATE
    features/export/exporttexttable.cpp
    features/export/exportssection.cpp
    features/export/exportstate.h features/export/exportstate.cpp
    features/export/data/exportrecords.h features/export/data/exportrecords.cpp
    features/export/data/exportsapi.h features/export/data/exportsapi.cpp
    features/export/data/exportcaches.h features/export/data/exportcaches.cpp
    features/export/presentation/exportspagestate.h features/export/presentation/exportspagestate.cpp
    features/export/presentation/exportplayerpagestate.h features/export/presentation/exportplayerpagestate.cpp
    features/export/presentation/exportcreatedialogstate.h features/export/presentation/exportcreatedialogstate.cpp)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/data ${CMAKE_CURRENT_LIST_DIR}/presentation)
file(GLOB export_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/presentation/icons/*.svg)
app_qml_files(export_icon_files ${export_icons})
qt_target_qml_sources(App RESOURCES ${export_icon_files})
app_qml_files(export_qml
    features/export/presentation/ExportsPage.qml
    features/export/presentation/ExportPlayerPage.qml
    features/export/presentation/ExportDetailRow.qml
    features/export/presentation/ExportCreateDialog.qml)
qt_target_qml_sources(App QML_FILES ${export_qml})
