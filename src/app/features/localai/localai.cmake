target_sources(App PRIVATE
    features/localai/data/localaitexttable.cpp
    features/localai/data/localaimodelinfo.h features/localai/data/localaimodelinfo.cpp
    features/localai/data/localaitexts.h features/localai/data/localaitexts.cpp
    features/localai/data/localaiimagedescriptionservice.h features/localai/data/localaiimagedescriptionservice.cpp
    features/localai/data/classifierloader.h features/localai/data/classifierloader.cpp
    features/localai/presentation/localaimodelmanagerpagestate.h
    features/localai/presentation/localaimodelmanagerpagestate.cpp)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR}/data ${CMAKE_CURRENT_LIST_DIR}/presentation)
app_qml_files(localai_qml features/localai/presentation/LocalAiModelManagerPage.qml)
qt_target_qml_sources(App QML_FILES ${localai_qml})
file(GLOB localai_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/presentation/icons/*.svg)
app_qml_files(localai_icon_files ${localai_icons})
qt_target_qml_sources(App RESOURCES ${localai_icon_files})
# The on-device engines are a module of their own beside libApp (classifierloader.cpp): App links
# only the model check.
set_target_properties(AppInference PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(App AppInference)
