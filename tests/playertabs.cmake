# The camera player's Today, PTZ and Talk tabs reached through the shell, against the fake server.
app_add_test(tst_playertabs SOURCES integration/tst_playertabs.cpp support/shellharness.h support/mosquittobroker.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
if(APP_SANITIZE)
    # The same page as tst_cameraplayerpage: LeakSanitizer's tracer can crash at its exit.
    set_property(TEST tst_playertabs APPEND PROPERTY ENVIRONMENT "APP_TEST_NO_LEAK_CHECK=1")
endif()
