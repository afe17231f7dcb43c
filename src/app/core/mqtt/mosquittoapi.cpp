#include "mosquittoapi.h"

#include "log.h"

#include <QLibrary>

#include <mutex>

namespace
{
template<typename Fn>
bool resolve(QLibrary &library, Fn &slot, const char *name)
{
    slot = reinterpret_cast<Fn>(library.resolve(name));
    if (!slot)
        Log::w(lcNotify, QStringLiteral("mqtt: libmosquitto has no %1").arg(QLatin1String(name)));
    return slot != nullptr;
}

const MosquittoApi *load()
{
    // Never unloaded: a client may be destroyed at exit after any owner we could tie it to.
    static QLibrary library(QStringLiteral("mosquitto"), 1);
    static MosquittoApi api {};
    if (!library.load()) {
        Log::w(lcNotify, QStringLiteral("mqtt: cannot load libmosquitto: ") + library.errorString());
        return nullptr;
    }
    bool ok = true;
    ok &= resolve(library, api.libInit, "mosquitto_lib_init");
    ok &= resolve(library, api.create, "mosquitto_new");
    ok &= resolve(library, api.destroy, "mosquitto_destroy");
    ok &= resolve(library, api.intOption, "mosquitto_int_option");
    ok &= resolve(library, api.usernamePwSet, "mosquitto_username_pw_set");
    ok &= resolve(library, api.connectCallbackSet, "mosquitto_connect_callback_set");
    ok &= resolve(library, api.disconnectCallbackSet, "mosquitto_disconnect_callback_set");
    ok &= resolve(library, api.messageCallbackSet, "mosquitto_message_callback_set");
    ok &= resolve(library, api.connectAsync, "mosquitto_connect_async");
    ok &= resolve(library, api.disconnect, "mosquitto_disconnect");
    ok &= resolve(library, api.socket, "mosquitto_socket");
    ok &= resolve(library, api.wantWrite, "mosquitto_want_write");
    ok &= resolve(library, api.loopRead, "mosquitto_loop_read");
    ok &= resolve(library, api.loopWrite, "mosquitto_loop_write");
    ok &= resolve(library, api.loopMisc, "mosquitto_loop_misc");
    ok &= resolve(library, api.publish, "mosquitto_publish");
    ok &= resolve(library, api.subscribe, "mosquitto_subscribe");
    ok &= resolve(library, api.strerror, "mosquitto_strerror");
    ok &= resolve(library, api.connackString, "mosquitto_connack_string");
    if (!ok)
        return nullptr;
    api.libInit();
    return &api;
}
} // namespace

const MosquittoApi *MosquittoApi::get()
{
    static std::once_flag once;
    static const MosquittoApi *api = nullptr;
    std::call_once(once, [] {
        api = load();
    });
    return api;
}
