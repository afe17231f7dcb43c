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
