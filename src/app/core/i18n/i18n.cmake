target_sources(App PRIVATE
    core/i18n/localetag.h core/i18n/localetag.cpp
    core/i18n/localerules.h core/i18n/localerules.cpp
    core/i18n/apptexts.h core/i18n/apptexts.cpp core/i18n/textentry.h
    core/i18n/textssetup.cpp core/i18n/textsshell.cpp core/i18n/textsplayers.cpp core/i18n/textscamera.cpp
    core/i18n/localeprefs.h core/i18n/localeprefs.cpp
    core/i18n/localecontroller.h core/i18n/localecontroller.cpp
    core/i18n/applocalizations.h core/i18n/applocalizations.cpp
)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
