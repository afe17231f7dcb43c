app_add_test(tst_exports SOURCES integration/export/tst_exports.cpp LIBS App FakeFrigate TIMEOUT 120)
app_add_test(tst_exportpages SOURCES integration/export/tst_exportpages.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
app_add_test(tst_exportpages_tls SOURCES integration/export/tst_exportpages_tls.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
