app_add_test(tst_facelibrary SOURCES integration/tst_facelibrary.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
