# The Explore section: the events explorer and the face search.
target_sources(App PRIVATE
    features/events/exploretexttable.cpp
    features/events/exploresection.cpp
    features/events/data/exploreevents.h features/events/data/exploreevents.cpp
    features/events/data/explorerequests.h features/events/data/explorerequests.cpp
    features/events/presentation/eventtilesmodel.h features/events/presentation/eventtilesmodel.cpp
    features/events/presentation/eventspagestate.h features/events/presentation/eventspagestate.cpp)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/data
    ${CMAKE_CURRENT_LIST_DIR}/presentation)
app_qml_files(explore_qml
    features/events/presentation/EventTile.qml
    features/events/presentation/ExploreTopBar.qml
    features/events/presentation/ExploreCameraSheet.qml
    features/events/presentation/ExploreDeleteSheet.qml
    features/events/presentation/ExploreFaceSheet.qml)
qt_target_qml_sources(App QML_FILES ${explore_qml})
file(GLOB explore_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/presentation/icons/*.svg)
app_qml_files(explore_icon_files ${explore_icons})
qt_target_qml_sources(App RESOURCES ${explore_icon_files})
