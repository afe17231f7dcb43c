# The libmpv video layer: a player on the UI thread, its item for Qt Quick and the two renderers.
target_sources(App PRIVATE
    core/media/mediaurls.h core/media/mediaurls.cpp
    core/media/mpvapi.h core/media/mpvapi.cpp
    core/media/mpvhandle.h core/media/mpvhandle.cpp
    core/media/mediarelay.h core/media/mediarelay.cpp
    core/media/mpvcontroller.h core/media/mpvcontroller.cpp
    core/media/candidatewalk.h core/media/candidatewalk.cpp
    core/media/mpvframebatch.h core/media/mpvframebatch.cpp
    core/media/mpvframerelay.h core/media/mpvrendercontext.h
    core/media/mpvglcontext.h core/media/mpvglcontext.cpp
    core/media/mpvglrenderer.h core/media/mpvglrenderer.cpp
    core/media/mpvswnode.h core/media/mpvswnode.cpp
    core/media/mpvunderlaynode.h core/media/mpvunderlaynode.cpp
    core/media/mpvvideoitem.h core/media/mpvvideoitem.cpp
    core/media/playertransport.h core/media/playertransport.cpp
)
# MpvController, MpvVideoItem and PlayerTransport are QML_ELEMENT headers.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
