/*
 * Loads libmosquitto at run time and fills a table of its function pointers, which callers obtain
 * through MosquittoApi::get(). The first call does the loading and later calls return the same
 * pointer. A failure is kept too, so a null result stays null for the rest of the process.
 */
#include "mosquittoapi.h"

#include "log.h"
#include "modulefolder.h"

#include <QLibrary>

#include <mutex>

namespace
{
const MosquittoApi *loadMosquitto()
{
    // Never unloaded: a client may be destroyed at exit after any owner we could tie it to.
    static QLibrary library(QStringLiteral("mosquitto"), 1);
    static MosquittoApi api {};
    if (!library.load()) {
        Log::w(lcNotify, QStringLiteral("mqtt: cannot load libmosquitto: ") + library.errorString());
        return nullptr;
    }
    // A generic lambda, since each slot has its own function pointer type.
    const auto resolve = [](auto &slot, const char *name) {
        return resolveInto(library, slot, name, lcNotify, QStringLiteral("mqtt: libmosquitto"));
    };
    bool ok = true;
    // The &= operator does not short-circuit, so the remaining names are still looked up after one
    // fails.
    ok &= resolve(api.libInit, "mosquitto_lib_init");
    ok &= resolve(api.create, "mosquitto_new");
    ok &= resolve(api.destroy, "mosquitto_destroy");
    ok &= resolve(api.intOption, "mosquitto_int_option");
    ok &= resolve(api.usernamePwSet, "mosquitto_username_pw_set");
    ok &= resolve(api.connectCallbackSet, "mosquitto_connect_callback_set");
    ok &= resolve(api.disconnectCallbackSet, "mosquitto_disconnect_callback_set");
    ok &= resolve(api.messageCallbackSet, "mosquitto_message_callback_set");
    ok &= resolve(api.connectAsync, "mosquitto_connect_async");
    ok &= resolve(api.disconnect, "mosquitto_disconnect");
    ok &= resolve(api.socket, "mosquitto_socket");
    ok &= resolve(api.wantWrite, "mosquitto_want_write");
    ok &= resolve(api.loopRead, "mosquitto_loop_read");
    ok &= resolve(api.loopWrite, "mosquitto_loop_write");
    ok &= resolve(api.loopMisc, "mosquitto_loop_misc");
    ok &= resolve(api.publish, "mosquitto_publish");
    ok &= resolve(api.subscribe, "mosquitto_subscribe");
    ok &= resolve(api.strerror, "mosquitto_strerror");
    ok &= resolve(api.connackString, "mosquitto_connack_string");
    if (!ok)
        return nullptr;
    // The library must be initialised before its other functions are used, so this precedes
    // handing out the table.
    api.libInit();
    return &api;
}
} // namespace

const MosquittoApi *MosquittoApi::get()
{
    static std::once_flag once;
    static const MosquittoApi *api = nullptr;
    // Threads that arrive during the first call wait here until loading ends, so none reads api
    // too early.
    std::call_once(once, [] {
        api = loadMosquitto();
    });
    return api;
}
