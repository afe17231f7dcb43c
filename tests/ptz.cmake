# PTZ over MQTT: the transport against a real mosquitto, the PTZ information and the panel.
app_add_test(tst_ptzinfo SOURCES unit/ptz/tst_ptzinfo.cpp LIBS App)
app_add_test(tst_ptztransport SOURCES integration/ptz/tst_ptztransport.cpp support/mosquittobroker.h LIBS App TIMEOUT 120)
app_add_test(tst_ptzpanel SOURCES integration/ptz/tst_ptzpanel.cpp support/mosquittobroker.h support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 120)
