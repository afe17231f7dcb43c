target_sources(App PRIVATE
    core/network/apierror.h core/network/apierror.cpp
    core/network/requestscope.h core/network/requestscope.cpp
    core/network/frigateserverconfig.h core/network/frigateserverconfig.cpp
    core/network/frigatecookiejar.h core/network/frigatecookiejar.cpp
    core/network/httprequest.h core/network/httpconnection.h core/network/httpconnection.cpp
    core/network/frigateapiclient.h core/network/frigateapiclient.cpp
    core/network/frigateapioperations.cpp core/network/frigateapilibrary.cpp core/network/frigatemediaurls.cpp
    core/network/apirequests.h core/network/apirequests.cpp
    core/network/apibodyreaders.h core/network/apibodyreaders.cpp
    core/network/hostroot.h core/network/hostroot.cpp
    core/network/mediapaths.h core/network/mediapaths.cpp
    core/network/pathsegment.h core/network/pathsegment.cpp
    core/network/hostinput.h core/network/hostinput.cpp
)
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The shared HTTP stack of the media requests.
target_sources(App PRIVATE core/network/medianetwork.h core/network/medianetwork.cpp
    core/network/videodownload.h core/network/videodownload.cpp)
