app_add_test(tst_todaypanel SOURCES integration/tst_todaypanel.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 120)
