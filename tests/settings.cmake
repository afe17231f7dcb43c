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
