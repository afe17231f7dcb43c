# Live players against the fake server, an RTSP test source and real windows.
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/rtspsource ${CMAKE_BINARY_DIR}/tools/rtspsource)
app_add_test(tst_mjpegplayer SOURCES integration/tst_mjpegplayer.cpp
    LIBS App FakeFrigate TIMEOUT 180)
app_add_test(tst_autostreamplayer SOURCES integration/tst_autostreamplayer.cpp
    LIBS App FakeFrigate TIMEOUT 180)
app_add_test(tst_playerscreens SOURCES integration/tst_playerscreens.cpp
    LIBS App FakeFrigate RtspSource XVFB TIMEOUT 240)
app_add_test(tst_snapshotplayer SOURCES integration/tst_snapshotplayer.cpp
    LIBS App FakeFrigate)
app_add_test(tst_mpvcontroller SOURCES integration/tst_mpvcontroller.cpp LIBS App)
app_add_test(tst_mpvlazyload SOURCES integration/tst_mpvlazyload.cpp LIBS App InferenceCheck XVFB)
target_compile_definitions(tst_mpvlazyload PRIVATE QUORVEL_NVR_BIN="$<TARGET_FILE:Quorvel_Nvr>")
add_dependencies(tst_mpvlazyload Quorvel_Nvr)
# Both scene graphs: the same suite again on the software renderer.
app_add_test(tst_mpvvideoitem SOURCES integration/tst_mpvvideoitem.cpp LIBS App RtspSource XVFB)
add_test(NAME tst_mpvvideoitem_software
    COMMAND ${PROJECT_SOURCE_DIR}/tests/run-test.sh xvfb ${CMAKE_BINARY_DIR}/test-home/tst_mpvvideoitem_software
            $<TARGET_FILE:tst_mpvvideoitem>)
set_tests_properties(tst_mpvvideoitem_software PROPERTIES TIMEOUT 120 ENVIRONMENT QT_QUICK_BACKEND=software)
# The first of several addresses that plays, against the fake server's clip on a loopback socket.
app_add_test(tst_candidatewalk SOURCES integration/tst_candidatewalk.cpp LIBS App FakeFrigate XVFB TIMEOUT 180)
