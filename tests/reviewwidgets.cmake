app_add_test(tst_reviewthumbs SOURCES unit/review/tst_reviewthumbs.cpp LIBS App Qt6::Quick)
app_add_test(tst_reviewwidgets SOURCES integration/review/tst_reviewwidgets.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 120)
# The small page that lays the widgets out as the review list does.
qt_add_resources(tst_reviewwidgets reviewwidgets_page PREFIX /reviewtest BASE integration/review
    FILES integration/review/ReviewWidgetsTestPage.qml)
