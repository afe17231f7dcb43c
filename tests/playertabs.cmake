# The camera player's Today, PTZ and Talk tabs reached through the shell, against the fake server.
app_add_test(tst_playertabs SOURCES integration/tst_playertabs.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
