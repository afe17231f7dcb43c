app_add_test(tst_exploreevents SOURCES unit/events/tst_exploreevents.cpp LIBS App)
app_add_test(tst_explorer SOURCES integration/tst_explorer.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
