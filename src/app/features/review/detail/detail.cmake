# The review detail player: its page and state, the player panel, the raw JSON card.
target_sources(App PRIVATE
    features/review/detail/reviewdetailtexttable.cpp
    features/review/detail/reviewdetailpagestate.h features/review/detail/reviewdetailpagestate.cpp)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
app_qml_files(review_detail_qml
    features/review/detail/ReviewDetailPage.qml
    features/review/detail/ReviewPlayerPanel.qml
    features/review/detail/ReviewRawJsonCard.qml
    features/review/detail/ReviewErrorCard.qml
    features/review/detail/ReviewActionButton.qml
    features/review/detail/ReviewTimeLines.qml)
file(GLOB review_detail_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg)
app_qml_files(review_detail_icon_files ${review_detail_icons})
qt_target_qml_sources(App QML_FILES ${review_detail_qml} RESOURCES ${review_detail_icon_files})
