target_sources(App PRIVATE
    core/platform/credentialstore.h
    core/platform/keychaincredentialstore.h core/platform/keychaincredentialstore.cpp
    core/platform/memorycredentialstore.h core/platform/memorycredentialstore.cpp
)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE core/platform/platformservices.h core/platform/platformservices.cpp
    core/platform/localaddress.h core/platform/localaddress.cpp)
