# The MQTT client: libmosquitto driven from the Qt event loop (no loop thread).
find_package(PkgConfig REQUIRED)
pkg_check_modules(MOSQUITTO REQUIRED IMPORTED_TARGET libmosquitto)
target_sources(App PRIVATE core/mqtt/mqttclient.h core/mqtt/mqttclient.cpp)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(App PRIVATE PkgConfig::MOSQUITTO)
