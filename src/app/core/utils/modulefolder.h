#pragma once

#include <QString>

/// The folder libApp was loaded from. The modules loaded on first use (two-way talk, the Birdseye
/// view) are built and installed beside it; empty when it cannot be told.
QString appLibraryFolder();
