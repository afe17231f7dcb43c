# The review list's rules run in Berlin time, so that days with a clock change are real days.
app_add_test(tst_reviewrules SOURCES unit/review/tst_reviewrules.cpp LIBS App)
set_property(TEST tst_reviewrules APPEND PROPERTY ENVIRONMENT TZ=Europe/Berlin)
app_add_test(tst_reviewpage SOURCES integration/tst_reviewpage.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 300)
