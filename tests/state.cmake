# The provider layer, the stored configuration and the composition root.
set(world support/testworld.h)
app_add_test(tst_provider SOURCES unit/state/tst_provider.cpp LIBS App)
app_add_test(tst_keyedlistmodel SOURCES unit/state/tst_keyedlistmodel.cpp LIBS App)
app_add_test(tst_settingsrepository SOURCES unit/state/tst_settingsrepository.cpp ${world} LIBS App FakeFrigate)
app_add_test(tst_serverconfignotifier SOURCES unit/state/tst_serverconfignotifier.cpp ${world} LIBS App FakeFrigate)
app_add_test(tst_appservices SOURCES unit/state/tst_appservices.cpp ${world} LIBS App FakeFrigate)
app_add_test(tst_preferences SOURCES unit/state/tst_preferences.cpp ${world} LIBS App FakeFrigate)
# The base of the page states, through the running application.
app_add_test(tst_pagestate SOURCES integration/tst_pagestate.cpp support/shellharness.h
    LIBS App FakeFrigate Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 120)
# The real credential store: an unlocked gnome-keyring in a private D-Bus session, and no D-Bus at all.
app_add_test(tst_settingsrepository_keyring SOURCES integration/tst_settingsrepository_keyring.cpp LIBS App KEYRING)
app_add_test(tst_settingsrepository_nokeyring SOURCES integration/tst_settingsrepository_nokeyring.cpp LIBS App)
