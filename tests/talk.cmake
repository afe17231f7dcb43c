app_add_test(tst_talksignalling SOURCES unit/player/tst_talksignalling.cpp LIBS App)
app_add_test(tst_twowaytalk SOURCES integration/tst_twowaytalk.cpp
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 Qt6::WebSockets XVFB TIMEOUT 120)
