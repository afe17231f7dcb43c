# The server status page: statistics, version and recording storage in three tabs.
target_sources(App PRIVATE
    features/status/data/statustexttable.cpp
    features/status/data/statusvalues.h features/status/data/statusvalues.cpp
    features/status/data/statuscards.h features/status/data/statuscards.cpp
    features/status/presentation/statuscardmodel.h features/status/presentation/statuscardmodel.cpp
    features/status/presentation/systempagestate.h features/status/presentation/systempagestate.cpp
    features/status/presentation/trendchartitem.h features/status/presentation/trendchartitem.cpp)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}/data
    ${CMAKE_CURRENT_LIST_DIR}/presentation)
app_qml_files(status_qml
    features/status/presentation/SystemPage.qml
    features/status/presentation/SystemGeneralTab.qml
    features/status/presentation/SystemStorageTab.qml
    features/status/presentation/SystemCamerasTab.qml
    features/status/presentation/StatusMetricCard.qml
    features/status/presentation/StatusKeyValue.qml
    features/status/presentation/StatusTrendCard.qml)
qt_target_qml_sources(App QML_FILES ${status_qml})
