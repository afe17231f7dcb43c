# PTZ over MQTT: the transport against a real mosquitto, the PTZ information and the panel.
app_add_test(tst_ptztransport SOURCES integration/ptz/tst_ptztransport.cpp support/mosquittobroker.h LIBS App TIMEOUT 120)
