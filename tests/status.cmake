# The server status page: the readers and cards, and the page itself through the shell.
app_add_test(tst_statuscards SOURCES unit/status/tst_statuscards.cpp LIBS App)
app_add_test(tst_systempage SOURCES integration/status/tst_systempage.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
target_compile_definitions(tst_systempage PRIVATE FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/status")
