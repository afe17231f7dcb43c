target_sources(App PRIVATE
    features/camera/cameratexttable.cpp
    features/camera/camerasection.cpp
    features/camera/camerastate.h features/camera/camerastate.cpp
    features/camera/domain/cameradeviceentity.h features/camera/domain/cameradeviceentity.cpp
    features/camera/data/cameraorder.h features/camera/data/cameraorder.cpp
    features/camera/presentation/providers/apivalueprovider.h
    features/camera/presentation/providers/camerasprovider.h features/camera/presentation/providers/camerasprovider.cpp
    features/camera/presentation/providers/camerastatsprovider.h features/camera/presentation/providers/camerastatsprovider.cpp
    features/camera/presentation/providers/storedchoice.h features/camera/presentation/providers/storedchoice.cpp
    features/camera/presentation/providers/cameraviewmodenotifier.h features/camera/presentation/providers/cameraviewmodenotifier.cpp
    features/camera/presentation/providers/cameralayoutcountnotifier.h features/camera/presentation/providers/cameralayoutcountnotifier.cpp
)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/domain
    ${CMAKE_CURRENT_LIST_DIR}/data
    ${CMAKE_CURRENT_LIST_DIR}/presentation/providers)
app_qml_files(camera_pages_qml features/camera/presentation/pages/CameraPage.qml)
qt_target_qml_sources(App QML_FILES ${camera_pages_qml})
target_sources(App PRIVATE
    features/camera/presentation/pages/cameraitemsmodel.h features/camera/presentation/pages/cameraitemsmodel.cpp
    features/camera/presentation/pages/camerapalette.h
    features/camera/presentation/pages/camerapagestate.h features/camera/presentation/pages/camerapagestate.cpp
    features/camera/presentation/pages/cameragridpagestate.h features/camera/presentation/pages/cameragridpagestate.cpp)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR}/presentation/pages)
app_qml_files(camera_more_qml
    features/camera/presentation/pages/CameraThumb.qml
    features/camera/presentation/pages/CameraStatusDot.qml
    features/camera/presentation/pages/CameraVideoCard.qml
    features/camera/presentation/pages/CameraListRow.qml
    features/camera/presentation/pages/CameraLargeCard.qml
    features/camera/presentation/pages/CameraGridPage.qml
    features/camera/presentation/pages/CameraGridTile.qml)
file(GLOB camera_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/presentation/pages/icons/*.svg)
app_qml_files(camera_icon_files ${camera_icons})
qt_target_qml_sources(App QML_FILES ${camera_more_qml} RESOURCES ${camera_icon_files})
