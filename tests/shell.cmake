app_add_test(tst_downloadservice SOURCES unit/shell/tst_downloadservice.cpp LIBS App)
app_add_test(tst_startup SOURCES integration/tst_startup.cpp integration/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
target_include_directories(tst_startup PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/unit/state)
app_add_test(tst_homeshell SOURCES integration/tst_homeshell.cpp integration/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB)
target_include_directories(tst_homeshell PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/unit/state)
app_add_test(tst_frigateauthimage SOURCES integration/tst_frigateauthimage.cpp
    LIBS App FakeFrigate Qt6::Quick XVFB)
target_include_directories(tst_frigateauthimage PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/unit/state)
app_add_test(tst_savedialog SOURCES integration/tst_savedialog.cpp LIBS App Qt6::Quick Qt6::QuickControls2 XVFB)

# The layering rule (core never includes a feature header) also fails a plain ctest run.
add_test(NAME check_layers COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers ${PROJECT_SOURCE_DIR})
