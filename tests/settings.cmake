# The Settings section: its rules, and its screen through the shell in a real window.
app_add_test(tst_settingsrules SOURCES unit/settings/tst_settingsrules.cpp LIBS App)
app_add_test(tst_settingspage SOURCES integration/tst_settingspage.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Widgets Qt6::QuickControls2 XVFB)
# The restart, the export cache, the logs page and logout: their rules, and the actions through the
# shell against the fake server and a real mosquitto.
app_add_test(tst_settingsactionrules SOURCES unit/settings/tst_settingsactionrules.cpp LIBS App)
app_add_test(tst_settingsactions SOURCES integration/tst_settingsactions.cpp integration/settingsactionsharness.h
    support/shellharness.h LIBS App FakeFrigate Qt6::Widgets Qt6::QuickControls2 XVFB TIMEOUT 300)
app_add_test(tst_logoutoffline SOURCES integration/tst_logoutoffline.cpp integration/settingsactionsharness.h
    support/shellharness.h LIBS App FakeFrigate Qt6::Widgets Qt6::QuickControls2 XVFB)
# The server and MQTT editors through the shell, against two fake servers and real brokers.
app_add_test(tst_settingseditors SOURCES integration/tst_settingseditors.cpp support/shellharness.h
    support/mosquittobroker.h LIBS App FakeFrigate Qt6::Widgets Qt6::QuickControls2 XVFB TIMEOUT 180)
# The notification cards through the shell: the mode, the token and the local options against the
# fake server, a recording notification service on a private session bus, the desktop's platform
# and the fake push.
app_add_test(tst_notifysettings SOURCES integration/tst_notifysettings.cpp support/shellharness.h
    support/fakepush.h support/recordingnotifications.h
    LIBS App HostPlatform FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB KEYRING TIMEOUT 240)
