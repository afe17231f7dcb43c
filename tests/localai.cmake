# The on-device description: texts and record (pure), the service on real files, preferences and
# a loopback HTTP server, the classifier on models written at test time, and the manager page and
# the event detail button through the shell.
app_add_test(tst_localaitexts SOURCES unit/localai/tst_localaitexts.cpp LIBS App)
app_add_test(tst_localaiservice SOURCES unit/localai/tst_localaiservice.cpp support/tinymodels.h
    LIBS App FakeFrigate Inference TIMEOUT 180)
app_add_test(tst_localaiinference SOURCES unit/localai/tst_localaiinference.cpp support/tinymodels.h
    LIBS App FakeFrigate Inference TIMEOUT 180)
app_add_test(tst_localaipages SOURCES integration/tst_localaipages.cpp support/shellharness.h support/tinymodels.h
    LIBS App FakeFrigate Inference Qt6::Quick Qt6::QuickControls2 XVFB TIMEOUT 240)
