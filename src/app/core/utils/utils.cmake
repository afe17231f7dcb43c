target_sources(App PRIVATE
    core/utils/log.h core/utils/log.cpp
    core/utils/jsonvalues.h core/utils/jsonvalues.cpp
    core/utils/downloadservice.h core/utils/downloadservice.cpp
    core/utils/permissionhelper.h core/utils/permissionhelper.cpp
    core/utils/modulefolder.h core/utils/modulefolder.cpp
)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
