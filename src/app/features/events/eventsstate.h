#pragma once

#include "thumbcache.h"

#include <QObject>

class AppServices;

/// The events feature's registrar: what outlives one visit of the explorer, its cover pictures
/// (the folder and the downloads under way). C++ reaches it with `EventsState::of(services)`.
/// Owned by the services.
class EventsState : public QObject
{
    Q_OBJECT

public:
    /// The registrar of `services`, made on first use.
    static EventsState *of(AppServices *services);

    ThumbCache &covers() { return m_covers; }

private:
    friend class AppServices; // builds it in registrar()
    explicit EventsState(AppServices *services);

    ThumbCache m_covers;
};
