#pragma once

// For suites not yet moved onto TestWorld by name.
#include "testworld.h"

using StateFixture = TestWorld;
