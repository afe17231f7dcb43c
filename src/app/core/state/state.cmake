target_sources(App PRIVATE
    core/state/stateerror.h
    core/state/keyedlistmodel.h
    core/state/providersubscription.h core/state/providersubscription.cpp
    core/state/provider.h core/state/provider.cpp
    core/state/valueprovider.h
    core/state/settingsrepository.h core/state/settingsrepository.cpp
    core/state/serverconfignotifier.h core/state/serverconfignotifier.cpp
    core/state/appservices.h core/state/appservices.cpp
    core/state/preferences.h core/state/preferences.cpp
    core/state/pagestate.h core/state/pagestate.cpp
)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
