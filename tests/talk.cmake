app_add_test(tst_talksignalling SOURCES unit/player/tst_talksignalling.cpp LIBS App)
app_add_test(tst_twowaytalk SOURCES integration/tst_twowaytalk.cpp
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 Qt6::WebSockets XVFB TIMEOUT 120)
app_add_test(tst_talkpanel SOURCES integration/tst_talkpanel.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 120)
