# The MQTT client: libmosquitto driven from the Qt event loop (no loop thread). App uses only its
# header: the library is loaded when the first connection starts (mosquittoapi.cpp).
find_package(PkgConfig REQUIRED)
pkg_check_modules(MOSQUITTO REQUIRED IMPORTED_TARGET libmosquitto)
target_sources(App PRIVATE core/mqtt/mqttclient.h core/mqtt/mqttclient.cpp
    core/mqtt/mosquittoapi.h core/mqtt/mosquittoapi.cpp)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_include_directories(App PRIVATE $<TARGET_PROPERTY:PkgConfig::MOSQUITTO,INTERFACE_INCLUDE_DIRECTORIES>)
