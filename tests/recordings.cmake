# The recordings playback screen: its rules, the page against the fake server, and the per-request limit.
app_add_test(tst_requestlimits SOURCES integration/tst_requestlimits.cpp LIBS App FakeFrigate)
app_add_test(tst_playbackrules SOURCES unit/recordings/tst_playbackrules.cpp LIBS App)
app_add_test(tst_playbackpage SOURCES integration/tst_playbackpage.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
# The controls over every file player and the day timeline's local hours, through the shell; a
# zone with clock changes makes 23- and 25-hour days.
app_add_test(tst_playercontrols SOURCES integration/tst_playercontrols.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 240)
set_property(TEST tst_playercontrols APPEND PROPERTY ENVIRONMENT "TZ=Europe/Berlin")
