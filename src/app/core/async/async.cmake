# Helpers for coroutines that any area may use.
target_sources(App PRIVATE
    core/async/timelimit.h core/async/timelimit.cpp
)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
