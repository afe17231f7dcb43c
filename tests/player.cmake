app_add_test(tst_cameraplayerstate SOURCES integration/tst_cameraplayerstate.cpp LIBS App FakeFrigate TIMEOUT 120)
app_add_test(tst_cameraplayerpage SOURCES integration/tst_cameraplayerpage.cpp support/shellharness.h
    LIBS App FakeFrigate RtspSource Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
if(APP_SANITIZE)
    # LeakSanitizer's own stop-the-world tracer crashes at exit in this suite (libmpv's and
    # GStreamer's threads are still winding down); AddressSanitizer still checks every access.
    set_property(TEST tst_cameraplayerpage APPEND PROPERTY ENVIRONMENT "APP_TEST_NO_LEAK_CHECK=1")
endif()
