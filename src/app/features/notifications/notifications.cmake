target_sources(App PRIVATE
    features/notifications/data/pushmessagereader.h features/notifications/data/pushmessagereader.cpp
    features/notifications/data/notificationstexttable.cpp
    features/notifications/data/inboxtargets.h features/notifications/data/inboxtargets.cpp
    features/notifications/data/notificationinbox.h features/notifications/data/notificationinbox.cpp
    features/notifications/data/localnotifications.h features/notifications/data/localnotifications.cpp
    features/notifications/data/fcmservice.h features/notifications/data/fcmservice.cpp
    features/notifications/data/notifyprefs.h features/notifications/data/notifyprefs.cpp
    features/notifications/data/frigatenotifypoller.h features/notifications/data/frigatenotifypoller.cpp
    features/notifications/notificationsstate.h features/notifications/notificationsstate.cpp
    features/notifications/notificationcontroller.h features/notifications/notificationcontroller.cpp
    features/notifications/presentation/notificationinboxpagestate.h
    features/notifications/presentation/notificationinboxpagestate.cpp
    features/notifications/presentation/inboxitemopener.h
    features/notifications/presentation/inboxitemopener.cpp
)
# qmltyperegistrar includes QML_ELEMENT headers by bare file name.
target_include_directories(App PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/data
    ${CMAKE_CURRENT_LIST_DIR}/presentation)
app_qml_files(notifications_qml features/notifications/presentation/NotificationInboxPage.qml)
file(GLOB notifications_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/presentation/icons/*.svg)
app_qml_files(notifications_icon_files ${notifications_icons})
qt_target_qml_sources(App QML_FILES ${notifications_qml} RESOURCES ${notifications_icon_files})
