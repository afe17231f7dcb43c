#include "mpvapi.h"

#include "log.h"

#include <QLibrary>

#include <atomic>
#include <mutex>

namespace
{
std::atomic<bool> g_loaded { false };

template<typename Fn>
bool resolve(QLibrary &library, Fn &slot, const char *name)
{
    slot = reinterpret_cast<Fn>(library.resolve(name));
    if (!slot)
        Log::w(lcMedia, QStringLiteral("mpv: libmpv has no %1").arg(QLatin1String(name)));
    return slot != nullptr;
}

const MpvApi *load()
{
    // Never unloaded: cores and render contexts may outlive any owner we could tie it to.
    static QLibrary library(QStringLiteral("mpv"), 2);
    static MpvApi api {};
    if (!library.load()) {
        Log::w(lcMedia, QStringLiteral("mpv: cannot load libmpv: ") + library.errorString());
        return nullptr;
    }
    bool ok = true;
    ok &= resolve(library, api.create, "mpv_create");
    ok &= resolve(library, api.initialize, "mpv_initialize");
    ok &= resolve(library, api.terminateDestroy, "mpv_terminate_destroy");
    ok &= resolve(library, api.setOptionString, "mpv_set_option_string");
    ok &= resolve(library, api.setProperty, "mpv_set_property");
    ok &= resolve(library, api.setPropertyString, "mpv_set_property_string");
    ok &= resolve(library, api.observeProperty, "mpv_observe_property");
    ok &= resolve(library, api.setWakeupCallback, "mpv_set_wakeup_callback");
    ok &= resolve(library, api.commandAsync, "mpv_command_async");
    ok &= resolve(library, api.waitEvent, "mpv_wait_event");
    ok &= resolve(library, api.errorString, "mpv_error_string");
    ok &= resolve(library, api.renderContextCreate, "mpv_render_context_create");
    ok &= resolve(library, api.renderContextFree, "mpv_render_context_free");
    ok &= resolve(library, api.renderContextSetUpdateCallback, "mpv_render_context_set_update_callback");
    ok &= resolve(library, api.renderContextUpdate, "mpv_render_context_update");
    ok &= resolve(library, api.renderContextRender, "mpv_render_context_render");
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
    std::call_once(once, [] {
        api = load();
    });
    return api;
}

bool MpvApi::isLoaded()
{
    return g_loaded.load();
}
