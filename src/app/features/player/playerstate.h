#pragma once

#include "talkpipeline.h"

#include <QObject>

#include <functional>

class AppServices;

/// The camera player feature's registrar: what its talk tab takes from the platform (the
/// microphone question, the audio pipeline's options), which tests replace for one set of
/// services. C++ reaches it with `PlayerState::of(services)`. Owned by the services.
class PlayerState : public QObject
{
    Q_OBJECT

public:
    enum class MicPermission { Granted, Denied, Unavailable };
    /// Asks the platform for the microphone; the desktop has no such question and grants.
    using MicPermissionRequest = std::function<MicPermission()>;

    /// The registrar of `services`, made on first use.
    static PlayerState *of(AppServices *services);

    MicPermission requestMicPermission() const;
    /// An empty request restores the default, which grants.
    void setMicPermissionRequest(MicPermissionRequest request) { m_permission = std::move(request); }

    /// Where talk's audio comes from and goes to, and its ICE limits; the defaults use the sound
    /// devices.
    const TalkPipeline::Options &talkOptions() const { return m_talkOptions; }
    void setTalkOptions(const TalkPipeline::Options &options) { m_talkOptions = options; }

private:
    friend class AppServices; // builds it in registrar()
    explicit PlayerState(AppServices *services);

    MicPermissionRequest m_permission;
    TalkPipeline::Options m_talkOptions;
};
