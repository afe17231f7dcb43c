target_sources(App PRIVATE
    features/review/reviewtexttable.cpp
    features/review/reviewsection.cpp
    features/review/data/reviewsource.h
    features/review/data/reviewtype.h
    features/review/data/reviewitem.h features/review/data/reviewitem.cpp
    features/review/data/reviewloader.h features/review/data/reviewloader.cpp
    features/review/data/reviewdetailapi.h features/review/data/reviewdetailapi.cpp
    features/review/data/reviewprefs.h
    features/review/presentation/reviewrowsmodel.h features/review/presentation/reviewrowsmodel.cpp
    features/review/presentation/revieweventspagestate.h features/review/presentation/revieweventspagestate.cpp)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}/data
    ${CMAKE_CURRENT_LIST_DIR}/presentation)
app_qml_files(review_qml
    features/review/presentation/ReviewEventsPage.qml
    features/review/widgets/ReviewCoverThumb.qml)
qt_target_qml_sources(App QML_FILES ${review_qml})
include(${CMAKE_CURRENT_LIST_DIR}/widgets/widgets.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/detail/detail.cmake)
