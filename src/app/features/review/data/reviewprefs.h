#pragma once

#include "preferences.h"

namespace ReviewPrefs
{
/// Whether the list shows items already marked reviewed (the eye button).
inline const PrefKey<bool> kShowReviewed { "review_show_reviewed", false };
} // namespace ReviewPrefs
