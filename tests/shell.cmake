app_add_test(tst_downloadservice SOURCES unit/shell/tst_downloadservice.cpp LIBS App)
app_add_test(tst_startup SOURCES integration/tst_startup.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
app_add_test(tst_homeshell SOURCES integration/tst_homeshell.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB)
app_add_test(tst_frigateauthimage SOURCES integration/tst_frigateauthimage.cpp
    LIBS App FakeFrigate Qt6::Quick XVFB)
app_add_test(tst_savedialog SOURCES integration/tst_savedialog.cpp LIBS App Qt6::Quick Qt6::QuickControls2 XVFB)

# The layering rule (core never includes a feature header) also fails a plain ctest run.
add_test(NAME check_layers COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers ${PROJECT_SOURCE_DIR})
# So does a screen that could show server or user text as markup.
add_test(NAME check_plain_text COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-plain-text ${PROJECT_SOURCE_DIR})
app_add_test(tst_plaincontrols SOURCES integration/tst_plaincontrols.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
# A section added by the suite's own feature, touching no shell file.
app_add_test(tst_shellsections SOURCES integration/tst_shellsections.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB)
target_compile_definitions(tst_shellsections PRIVATE
    TALLY_PAGE_QML="${CMAKE_CURRENT_SOURCE_DIR}/integration/shell/TallyPage.qml")
