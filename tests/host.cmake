app_add_test(tst_birdseye SOURCES host/tst_birdseye.cpp
    LIBS HostPlatform Qt6::WebSockets XVFB TIMEOUT 180)
app_add_test(tst_platformservices SOURCES host/tst_platformservices.cpp LIBS HostPlatform)
target_compile_definitions(tst_platformservices PRIVATE APP_TEST_VERSION="${PROJECT_VERSION}")
