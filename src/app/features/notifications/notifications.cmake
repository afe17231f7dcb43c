target_sources(App PRIVATE
    features/notifications/data/pushmessaging.h features/notifications/data/pushmessaging.cpp
    features/notifications/data/localnotifications.h features/notifications/data/localnotifications.cpp
    features/notifications/data/fcmservice.h features/notifications/data/fcmservice.cpp
    features/notifications/data/frigatenotifypoller.h features/notifications/data/frigatenotifypoller.cpp
    features/notifications/notificationsstate.h features/notifications/notificationsstate.cpp
    features/notifications/notificationcontroller.h features/notifications/notificationcontroller.cpp
)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/data)
