# The event detail screen.
app_add_test(tst_eventrecord SOURCES unit/events/tst_eventrecord.cpp LIBS App)
app_add_test(tst_eventdetail SOURCES integration/tst_eventdetail.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
