#pragma once

#include <mosquitto.h>

/// The part of libmosquitto that MqttClient uses, resolved from libmosquitto.so.1 when the first
/// connection starts. App does not link it, so a start without MQTT maps neither it nor the TLS
/// libraries it pulls in.
struct MosquittoApi {
    decltype(&::mosquitto_lib_init) libInit;
    decltype(&::mosquitto_new) create;
    decltype(&::mosquitto_destroy) destroy;
    decltype(&::mosquitto_int_option) intOption;
    decltype(&::mosquitto_username_pw_set) usernamePwSet;
    decltype(&::mosquitto_connect_callback_set) connectCallbackSet;
    decltype(&::mosquitto_disconnect_callback_set) disconnectCallbackSet;
    decltype(&::mosquitto_message_callback_set) messageCallbackSet;
    decltype(&::mosquitto_connect_async) connectAsync;
    decltype(&::mosquitto_disconnect) disconnect;
    decltype(&::mosquitto_socket) socket;
    decltype(&::mosquitto_want_write) wantWrite;
    decltype(&::mosquitto_loop_read) loopRead;
    decltype(&::mosquitto_loop_write) loopWrite;
    decltype(&::mosquitto_loop_misc) loopMisc;
    decltype(&::mosquitto_publish) publish;
    decltype(&::mosquitto_subscribe) subscribe;
    decltype(&::mosquitto_strerror) strerror;
    decltype(&::mosquitto_connack_string) connackString;

    /// Loads and initialises the library on the first call (any thread); null when it is missing
    /// or lacks a function.
    static const MosquittoApi *get();
};
