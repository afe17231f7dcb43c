app_add_test(tst_cameraorder SOURCES unit/camera/tst_cameraorder.cpp LIBS App)
app_add_test(tst_cameraproviders SOURCES integration/tst_cameraproviders.cpp LIBS App FakeFrigate)
# The picture players under the software scene graph as well as the OpenGL one of tst_playerscreens.
add_test(NAME tst_playerscreens_software
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run-test.sh xvfb ${CMAKE_BINARY_DIR}/test-home/tst_playerscreens_software
        $<TARGET_FILE:tst_playerscreens> picturesUnderTheSceneGraph)
set_tests_properties(tst_playerscreens_software PROPERTIES TIMEOUT 120 ENVIRONMENT QT_QUICK_BACKEND=software)
app_add_test(tst_camerapages SOURCES integration/tst_camerapages.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 120)
app_add_test(tst_camerabadinput SOURCES integration/tst_camerabadinput.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 120)
app_add_test(tst_camerasession SOURCES integration/tst_camerasession.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 300)
