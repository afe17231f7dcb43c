# PTZ commands over MQTT: broker settings, the ordered publisher, the settings test client and the
# camera's PTZ information.
target_sources(App PRIVATE
    core/ptz/ptzsettings.h core/ptz/ptzsettings.cpp
    core/ptz/ptzpublisher.h core/ptz/ptzpublisher.cpp
    core/ptz/ptz_mqtt_client.h core/ptz/ptz_mqtt_client.cpp
    core/ptz/ptzinfo.h core/ptz/ptzinfo.cpp
)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
