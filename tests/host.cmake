app_add_test(tst_birdseye SOURCES host/tst_birdseye.cpp
    LIBS HostPlatform BirdseyePage Qt6::WebSockets XVFB TIMEOUT 180)
app_add_test(tst_hostdialogs SOURCES host/tst_hostdialogs.cpp LIBS HostPlatform Qt6::Widgets XVFB)
app_add_test(tst_platformservices SOURCES host/tst_platformservices.cpp LIBS HostPlatform)
target_compile_definitions(tst_platformservices PRIVATE APP_TEST_VERSION="${PROJECT_VERSION}")
if(APP_SANITIZE)
    # Chromium inside QtWebEngine pairs its allocations with sized deletes of another type and
    # keeps process-wide state to the end; neither is ours, and the library is not instrumented.
    set_property(TEST tst_birdseye APPEND PROPERTY ENVIRONMENT
        "APP_TEST_NO_LEAK_CHECK=1" "APP_TEST_ASAN_EXTRA=new_delete_type_mismatch=0")
endif()
