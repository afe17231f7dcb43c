target_sources(App PRIVATE
    features/faces/data/facestexttable.cpp
    features/faces/data/facelibrary.h features/faces/data/facelibrary.cpp
    features/faces/presentation/facelibrarypagestate.h features/faces/presentation/facelibrarypagestate.cpp
    features/faces/presentation/addfacedialogstate.h features/faces/presentation/addfacedialogstate.cpp)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR}/data ${CMAKE_CURRENT_LIST_DIR}/presentation)
file(GLOB faces_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/presentation/icons/*.svg)
app_qml_files(faces_icon_files ${faces_icons})
qt_target_qml_sources(App RESOURCES ${faces_icon_files})
app_qml_files(faces_qml
    features/faces/presentation/FaceLibraryPage.qml
    features/faces/presentation/FaceCard.qml
    features/faces/presentation/AddFaceDialog.qml)
qt_target_qml_sources(App QML_FILES ${faces_qml})
