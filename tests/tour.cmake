# One walk through every screen, per language and window size; screenshots in tour-shots/.
app_add_test(tst_tour SOURCES integration/tst_tour.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 900)
