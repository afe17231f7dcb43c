# The notification inbox and desktop notifications: the store's rules, and the host's freedesktop
# notifier and launcher badge against a recording service on a private session bus.
app_add_test(tst_notificationinbox SOURCES unit/notifications/tst_notificationinbox.cpp support/waits.h LIBS App)
app_add_test(tst_desktopnotifications SOURCES integration/tst_desktopnotifications.cpp support/testworld.h
    support/recordingnotifications.h LIBS HostPlatform FakeFrigate KEYRING)
# The inbox page through the shell: tabs, read marks, deleting, clearing and opening items, also
# from a desktop notification opened on a private session bus, and a burst from a real mosquitto.
app_add_test(tst_inboxpage SOURCES integration/tst_inboxpage.cpp support/shellharness.h
    support/recordingnotifications.h support/mosquittobroker.h
    LIBS App HostPlatform FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB KEYRING TIMEOUT 180)
# The notification poller against the fake server and a real mosquitto.
app_add_test(tst_notifypoller SOURCES integration/notifications/tst_notifypoller.cpp support/mosquittobroker.h
    support/testworld.h LIBS App FakeFrigate TIMEOUT 180)
# Push messages: the readers, and the push service over an in-process push client in the registry.
app_add_test(tst_pushmessagereader SOURCES unit/notifications/tst_pushmessagereader.cpp LIBS App)
app_add_test(tst_pushservice SOURCES integration/notifications/tst_pushservice.cpp support/fakepush.h
    support/testworld.h LIBS App FakeFrigate)
