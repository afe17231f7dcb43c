#pragma once

#include <memory>
#include <mpv/client.h>

/// One mpv core. Shared by the controller (UI thread) and the renderer (render thread), so the
/// render context is always freed before the core is destroyed by whichever side lets go last.
class MpvHandle
{
public:
    /// A new, uninitialised core; null when libmpv is missing or fails. Loads libmpv on first use.
    static std::shared_ptr<MpvHandle> create();
    ~MpvHandle();
    MpvHandle(const MpvHandle &) = delete;
    MpvHandle &operator=(const MpvHandle &) = delete;

    mpv_handle *get() const { return m_mpv; }
    /// Cores alive in the process, for leak checks.
    static int liveCount();

private:
    explicit MpvHandle(mpv_handle *mpv);
    mpv_handle *m_mpv = nullptr;
};
