# The event's clip: the inline player, its save and the full-screen player, against the fake server.
app_add_test(tst_eventclip SOURCES integration/tst_eventclip.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 PkgConfig::MPV XVFB TIMEOUT 240)
