app_qml_files(recordings_qml features/recordings/presentation/CameraPlaybackPage.qml)
qt_target_qml_sources(App QML_FILES ${recordings_qml})
