#pragma once

#include "platformservices.h"

#include <memory>

/// The platform services of this desktop, registered in one place in their fixed order, and the
/// native views the host offers.
std::shared_ptr<PlatformServices> makePlatformServices();
