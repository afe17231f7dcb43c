target_sources(App PRIVATE features/review/data/reviewsource.h)
app_qml_files(review_qml
    features/review/presentation/ReviewEventsPage.qml
    features/review/presentation/ReviewDetailPage.qml
    features/review/widgets/ReviewCoverThumb.qml)
qt_target_qml_sources(App QML_FILES ${review_qml})
include(${CMAKE_CURRENT_LIST_DIR}/widgets/widgets.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/detail/detail.cmake)
