/*
 * Loads libmpv at run time and fills one process-wide table of function pointers. The first
 * MpvApi::get() runs loadMpv(), and later calls return the same pointer. Callers use the table
 * only if that pointer is not null, since one unresolved function rejects it whole.
 */
#include "mpvapi.h"

#include "log.h"
#include "modulefolder.h"

#include <QLibrary>

#include <atomic>
#include <mutex>

namespace
{
// Atomic because isLoaded() reads it without going through the once flag in get(), and it never
// starts a load itself.
std::atomic<bool> g_loaded { false };

const MpvApi *loadMpv()
{
    // Never unloaded: cores and render contexts may outlive any owner we could tie it to.
    static QLibrary library(QStringLiteral("mpv"), 2);
    static MpvApi api {};
    if (!library.load()) {
        Log::w(lcMedia, QStringLiteral("mpv: cannot load libmpv: ") + library.errorString());
        return nullptr;
    }
    const auto resolve = [](auto &slot, const char *name) {
        return resolveInto(library, slot, name, lcMedia, QStringLiteral("mpv: libmpv"));
    };
    // `&=` does not short-circuit, so the remaining names are still tried after one fails.
    bool ok = true;
    ok &= resolve(api.create, "mpv_create");
    ok &= resolve(api.initialize, "mpv_initialize");
    ok &= resolve(api.terminateDestroy, "mpv_terminate_destroy");
    ok &= resolve(api.setOptionString, "mpv_set_option_string");
    ok &= resolve(api.setProperty, "mpv_set_property");
    ok &= resolve(api.setPropertyString, "mpv_set_property_string");
    ok &= resolve(api.observeProperty, "mpv_observe_property");
    ok &= resolve(api.unobserveProperty, "mpv_unobserve_property");
    ok &= resolve(api.setWakeupCallback, "mpv_set_wakeup_callback");
    ok &= resolve(api.commandAsync, "mpv_command_async");
    ok &= resolve(api.waitEvent, "mpv_wait_event");
    ok &= resolve(api.errorString, "mpv_error_string");
    ok &= resolve(api.renderContextCreate, "mpv_render_context_create");
    ok &= resolve(api.renderContextFree, "mpv_render_context_free");
    ok &= resolve(api.renderContextSetUpdateCallback, "mpv_render_context_set_update_callback");
    ok &= resolve(api.renderContextUpdate, "mpv_render_context_update");
    ok &= resolve(api.renderContextRender, "mpv_render_context_render");
    if (!ok)
        return nullptr;
    g_loaded = true;
    return &api;
}
} // namespace

const MpvApi *MpvApi::get()
{
    static std::once_flag once;
    static const MpvApi *api = nullptr;
    // Threads arriving during the load wait here for its result. A null result is kept as well, so
    // a failed load is not tried again in this process.
    std::call_once(once, [] {
        api = loadMpv();
    });
    return api;
}

bool MpvApi::isLoaded()
{
    return g_loaded.load();
}
