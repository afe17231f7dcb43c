app_add_test(tst_reviewthumbs SOURCES unit/review/tst_reviewthumbs.cpp LIBS App Qt6::Quick)
