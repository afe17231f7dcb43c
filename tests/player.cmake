app_add_test(tst_cameraplayerstate SOURCES integration/tst_cameraplayerstate.cpp LIBS App FakeFrigate TIMEOUT 120)
app_add_test(tst_cameraplayerpage SOURCES integration/tst_cameraplayerpage.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
