# Live stream players: snapshots with the shared frame cache, MJPEG, video through libmpv, and the
# Birdseye composite.
target_sources(App PRIVATE
    features/camera/presentation/widgets/playertexttable.cpp
    features/camera/presentation/widgets/snapshotmemorycache.h features/camera/presentation/widgets/snapshotmemorycache.cpp
    features/camera/presentation/widgets/framesource.h features/camera/presentation/widgets/framesource.cpp
    features/camera/presentation/widgets/frameview.h features/camera/presentation/widgets/frameview.cpp
    features/camera/presentation/widgets/servicesbinding.h
    features/camera/presentation/widgets/liveplayerstate.h features/camera/presentation/widgets/liveplayerstate.cpp
    features/camera/presentation/widgets/httpsnapshotplayerstate.h features/camera/presentation/widgets/httpsnapshotplayerstate.cpp
    features/camera/presentation/widgets/mjpegstreamplayerstate.h features/camera/presentation/widgets/mjpegstreamplayerstate.cpp
    features/camera/presentation/widgets/streammode.h features/camera/presentation/widgets/streammode.cpp
    features/camera/presentation/widgets/streamurls.h features/camera/presentation/widgets/streamurls.cpp
    features/camera/presentation/widgets/autostreamplayerstate.h features/camera/presentation/widgets/autostreamplayerstate.cpp
    features/camera/presentation/widgets/birdseyelocalgridplayerstate.h features/camera/presentation/widgets/birdseyelocalgridplayerstate.cpp
)
# The player states are QML_ELEMENT headers.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
app_qml_files(player_qml
    features/camera/presentation/widgets/LoadingOverlay.qml
    features/camera/presentation/widgets/ErrorCard.qml
    features/camera/presentation/widgets/StaleBadge.qml
    features/camera/presentation/widgets/HttpSnapshotPlayer.qml
    features/camera/presentation/widgets/MjpegStreamPlayer.qml
    features/camera/presentation/widgets/VideoSnapshotCover.qml
    features/camera/presentation/widgets/BirdseyeLocalGridPlayer.qml
    features/camera/presentation/widgets/VideoStreamBody.qml
    features/camera/presentation/widgets/AutoStreamPlayer.qml
)
qt_target_qml_sources(App QML_FILES ${player_qml})
