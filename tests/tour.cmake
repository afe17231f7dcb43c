# One walk through every screen, per language and window size; screenshots in tour-shots/ (under
# APP_TEST_HOME_ROOT when that is set).
app_add_test(tst_tour SOURCES integration/tst_tour.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 900)
if(APP_SANITIZE)
    # With every library kept mapped (the leak check's preload) a later start-up in the same process
    # hangs; without it all four rows run under the address and behaviour checks, the leak check off
    # as in the other shell suites.
    set_property(TEST tst_tour APPEND PROPERTY ENVIRONMENT "APP_TEST_PRELOAD="
        "ASAN_OPTIONS=detect_leaks=0:detect_odr_violation=0:abort_on_error=0")
endif()
