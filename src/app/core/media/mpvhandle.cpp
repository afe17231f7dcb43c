#include "mpvhandle.h"

#include "mpvapi.h"

#include <atomic>
#include <clocale>

namespace
{
std::atomic<int> g_live { 0 };
}

std::shared_ptr<MpvHandle> MpvHandle::create()
{
    // mpv refuses to start under a locale whose decimal separator is not '.'; idempotent.
    std::setlocale(LC_NUMERIC, "C");
    const MpvApi *api = MpvApi::get();
    if (!api)
        return nullptr;
    mpv_handle *mpv = api->create();
    if (!mpv)
        return nullptr;
    return std::shared_ptr<MpvHandle>(new MpvHandle(mpv));
}

MpvHandle::MpvHandle(mpv_handle *mpv)
    : m_mpv(mpv)
{
    ++g_live;
}

MpvHandle::~MpvHandle()
{
    MpvApi::get()->terminateDestroy(m_mpv);
    --g_live;
}

int MpvHandle::liveCount()
{
    return g_live.load();
}
