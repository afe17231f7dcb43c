# The review list's building blocks: cover pictures, the filter sheet, the hour rail, the motion
# chart, hour sections, tiles and empty states.
target_sources(App PRIVATE
    features/review/widgets/reviewthumbtexttable.cpp
    features/review/widgets/reviewthumbcandidates.h features/review/widgets/reviewthumbcandidates.cpp
    features/review/widgets/reviewthumbpalette.h
    features/review/widgets/reviewthumbtabs.h
    features/review/widgets/reviewfilterstate.h features/review/widgets/reviewfilterstate.cpp
    features/review/widgets/reviewtimelinerail.h features/review/widgets/reviewtimelinerail.cpp
    features/review/widgets/reviewmotionchart.h features/review/widgets/reviewmotionchart.cpp)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../data)
app_qml_files(review_widgets_qml
    features/review/widgets/ReviewThumbTile.qml
    features/review/widgets/ReviewHourSection.qml
    features/review/widgets/ReviewEmptyState.qml
    features/review/widgets/ReviewHourRail.qml
    features/review/widgets/ReviewMotionHourChart.qml
    features/review/widgets/ReviewFilterSheet.qml
    features/review/widgets/ReviewFilterEmptyLine.qml)
file(GLOB review_widget_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg)
app_qml_files(review_widget_icon_files ${review_widget_icons})
qt_target_qml_sources(App QML_FILES ${review_widgets_qml} RESOURCES ${review_widget_icon_files})
