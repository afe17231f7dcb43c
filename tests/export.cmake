app_add_test(tst_exports SOURCES integration/export/tst_exports.cpp LIBS App FakeFrigate TIMEOUT 120)
app_add_test(tst_exportpages SOURCES integration/export/tst_exportpages.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
app_add_test(tst_exportpages_tls SOURCES integration/export/tst_exportpages_tls.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
if(APP_SANITIZE)
    # Now and then a plain QObject of Qt's QML side (one queued call, one weak pointer) is still
    # waiting for its deletion when the engine of these shell suites goes, and is reported as a
    # cycle at exit. The exports' own logic keeps the leak check in tst_exports.
    set_property(TEST tst_exportpages tst_exportpages_tls APPEND PROPERTY ENVIRONMENT "APP_TEST_NO_LEAK_CHECK=1")
endif()
