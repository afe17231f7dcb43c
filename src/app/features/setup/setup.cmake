# Server setup page and local-network discovery.
target_sources(App PRIVATE
    features/setup/data/setuptexttable.cpp
    features/setup/data/foundhost.h features/setup/data/foundhost.cpp
    features/setup/data/versionanswer.h features/setup/data/versionanswer.cpp
    features/setup/data/lanaddress.h features/setup/data/lanaddress.cpp
    features/setup/presentation/lanscanworker.h features/setup/presentation/lanscanworker.cpp
    features/setup/presentation/foundhostsmodel.h features/setup/presentation/foundhostsmodel.cpp
    features/setup/presentation/landiscoversheetstate.h features/setup/presentation/landiscoversheetstate.cpp
    features/setup/presentation/serversetuppagestate.h features/setup/presentation/serversetuppagestate.cpp
    features/setup/presentation/serversetupactions.cpp
)
# qmltyperegistrar includes QML_ELEMENT headers by bare name; data/ holds headers they include.
target_include_directories(App PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}/data
    ${CMAKE_CURRENT_LIST_DIR}/presentation)
app_qml_files(setup_qml
    features/setup/presentation/ServerSetupPage.qml
    features/setup/presentation/SetupConnectionCard.qml
    features/setup/presentation/SetupTileSwitch.qml
    features/setup/presentation/SetupInnerSwitchRow.qml
    features/setup/presentation/LanDiscoverSheet.qml)
file(GLOB setup_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/presentation/icons/*.svg)
app_qml_files(setup_icon_files ${setup_icons})
qt_target_qml_sources(App QML_FILES ${setup_qml} RESOURCES ${setup_icon_files})
