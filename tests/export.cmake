app_add_test(tst_exports SOURCES integration/export/tst_exports.cpp LIBS App FakeFrigate TIMEOUT 120)
if(APP_SANITIZE)
    # On a loaded machine Qt's network thread can take longer to stop at exit than the network
    # manager waits for it (5 s); what it still holds is then reported, Qt's objects only, all
    # indirect. AddressSanitizer still checks every access.
    set_property(TEST tst_exports APPEND PROPERTY ENVIRONMENT "APP_TEST_NO_LEAK_CHECK=1")
endif()
app_add_test(tst_exportpages SOURCES integration/export/tst_exportpages.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
app_add_test(tst_exportpages_tls SOURCES integration/export/tst_exportpages_tls.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
