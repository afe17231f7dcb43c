# The classification manager: its readers, and its page through the shell in a real window.
app_add_test(tst_classificationdata SOURCES unit/classification/tst_classificationdata.cpp LIBS App)
app_add_test(tst_classificationpage SOURCES integration/tst_classificationpage.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 240)
