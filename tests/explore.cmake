app_add_test(tst_exploreevents SOURCES unit/events/tst_exploreevents.cpp LIBS App)
