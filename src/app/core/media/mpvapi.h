#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

/// The part of libmpv's client and render API that the players use, resolved from libmpv.so.2 the
/// first time a video needs it. App does not link libmpv, so a start that shows no video never pays
/// for loading it and the few hundred libraries it pulls in.
struct MpvApi {
    decltype(&::mpv_create) create;
    decltype(&::mpv_initialize) initialize;
    decltype(&::mpv_terminate_destroy) terminateDestroy;
    decltype(&::mpv_set_option_string) setOptionString;
    decltype(&::mpv_set_property) setProperty;
    decltype(&::mpv_set_property_string) setPropertyString;
    decltype(&::mpv_observe_property) observeProperty;
    decltype(&::mpv_unobserve_property) unobserveProperty;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback;
    decltype(&::mpv_command_async) commandAsync;
    decltype(&::mpv_wait_event) waitEvent;
    decltype(&::mpv_error_string) errorString;
    decltype(&::mpv_render_context_create) renderContextCreate;
    decltype(&::mpv_render_context_free) renderContextFree;
    decltype(&::mpv_render_context_set_update_callback) renderContextSetUpdateCallback;
    decltype(&::mpv_render_context_update) renderContextUpdate;
    decltype(&::mpv_render_context_render) renderContextRender;

    /// Loads libmpv on the first call (any thread); null when it is missing or lacks a function.
    static const MpvApi *get();
    /// True once get() has loaded the library in this process.
    static bool isLoaded();
};
