# The review list's rules run in Berlin time, so that days with a clock change are real days.
app_add_test(tst_reviewrules SOURCES unit/review/tst_reviewrules.cpp LIBS App)
set_property(TEST tst_reviewrules APPEND PROPERTY ENVIRONMENT TZ=Europe/Berlin)
app_add_test(tst_reviewpage SOURCES integration/tst_reviewpage.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
if(APP_SANITIZE)
    # Each test builds a shell of its own; objects Qt's QML engine queues for deletion after the
    # last event loop of a test are reported as a cycle at exit. The review rules and widgets keep
    # the leak check.
    set_property(TEST tst_reviewpage APPEND PROPERTY ENVIRONMENT "APP_TEST_NO_LEAK_CHECK=1")
endif()
