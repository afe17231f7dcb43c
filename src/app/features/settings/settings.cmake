# The Settings section: its screen with the server banner, the language and theme sheets, About.
target_sources(App PRIVATE
    features/settings/settingssection.cpp
    features/settings/data/settingsrules.h features/settings/data/settingsrules.cpp
    features/settings/data/settingstexttable.cpp
    features/settings/data/notifysettingstexttable.cpp
    features/settings/presentation/notifysettingsstate.h features/settings/presentation/notifysettingsstate.cpp
    features/settings/data/actionstexttable.cpp
    features/settings/data/logrules.h features/settings/data/logrules.cpp
    features/settings/data/cachefolders.h features/settings/data/cachefolders.cpp
    features/settings/presentation/settingspagestate.h features/settings/presentation/settingspagestate.cpp
    features/settings/presentation/aboutpagestate.h features/settings/presentation/aboutpagestate.cpp
    features/settings/presentation/settingsactions.h features/settings/presentation/settingsactions.cpp
    features/settings/presentation/logspagestate.h features/settings/presentation/logspagestate.cpp
    features/settings/data/settingseditorstexttable.cpp
    features/settings/presentation/settingspagestate.h features/settings/presentation/settingspagestate.cpp
    features/settings/presentation/aboutpagestate.h features/settings/presentation/aboutpagestate.cpp
    features/settings/presentation/servereditorstate.h features/settings/presentation/servereditorstate.cpp
    features/settings/presentation/settingseditorstate.h features/settings/presentation/settingseditorstate.cpp
    features/settings/presentation/mqtteditorstate.h features/settings/presentation/mqtteditorstate.cpp
)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR}/data ${CMAKE_CURRENT_LIST_DIR}/presentation)
app_qml_files(settings_qml
    features/settings/presentation/SettingsPage.qml
    features/settings/presentation/SettingsSection.qml
    features/settings/presentation/SettingsRow.qml
    features/settings/presentation/SettingsRowRules.qml
    features/settings/presentation/ServerBanner.qml
    features/settings/presentation/LanguageSheet.qml
    features/settings/presentation/ThemeSheet.qml
    features/settings/presentation/AboutAppPage.qml
    features/settings/presentation/SettingsPendingPage.qml
    features/settings/presentation/SettingsActionLayer.qml
    features/settings/presentation/LogsPage.qml
    features/settings/presentation/SettingsEditors.qml
    features/settings/presentation/ServerEditorSheet.qml
    features/settings/presentation/MqttEditorSheet.qml
    features/settings/presentation/EditorCard.qml
    features/settings/presentation/EditorResult.qml
    features/settings/presentation/NotifySection.qml
    features/settings/presentation/FirebaseCard.qml
    features/settings/presentation/LocalNotifyCard.qml
    features/settings/presentation/NotifySwitchRow.qml
    features/settings/presentation/NotifyTokenRow.qml
    features/settings/presentation/NotifyModeSheet.qml
    features/settings/presentation/NotifyIntervalSheet.qml)
file(GLOB settings_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/presentation/icons/*.svg)
app_qml_files(settings_icon_files ${settings_icons})
qt_target_qml_sources(App QML_FILES ${settings_qml} RESOURCES ${settings_icon_files})
