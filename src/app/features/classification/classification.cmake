target_sources(App PRIVATE
    features/classification/data/classificationtexttable.cpp
    features/classification/data/classificationdata.h features/classification/data/classificationdata.cpp
    features/classification/presentation/classificationmanagerpagestate.h
    features/classification/presentation/classificationmanagerpagestate.cpp)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR}/data ${CMAKE_CURRENT_LIST_DIR}/presentation)
file(GLOB classification_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/presentation/icons/*.svg)
app_qml_files(classification_icon_files ${classification_icons})
qt_target_qml_sources(App RESOURCES ${classification_icon_files})
app_qml_files(classification_qml
    features/classification/presentation/ClassificationManagerPage.qml
    features/classification/presentation/ClassificationTrainRow.qml
    features/classification/presentation/ClassificationCategoryTile.qml
    features/classification/presentation/ClassificationThumb.qml)
qt_target_qml_sources(App QML_FILES ${classification_qml})
