app_qml_files(export_qml
    features/export/presentation/ExportsPage.qml
    features/export/presentation/ExportPlayerPage.qml
    features/export/presentation/ExportCreateDialog.qml)
qt_target_qml_sources(App QML_FILES ${export_qml})
