# The review detail player: its rules and the page against the fake server.
app_add_test(tst_reviewdetail SOURCES integration/reviewdetail/tst_reviewdetail.cpp
    integration/reviewdetail/reviewdetailharness.h support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
target_include_directories(tst_reviewdetail PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/integration/reviewdetail)
app_add_test(tst_reviewdetail_tls SOURCES integration/reviewdetail/tst_reviewdetail_tls.cpp
    integration/reviewdetail/reviewdetailharness.h support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 180)
target_include_directories(tst_reviewdetail_tls PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/integration/reviewdetail)
