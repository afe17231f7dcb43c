#pragma once

#include <QObject>

namespace ReviewSourceNs
{
Q_NAMESPACE
/// Where a review-list item came from: the events list, the review list or the motion history.
enum class ReviewSource { Events, Review, Motion };
Q_ENUM_NS(ReviewSource)
} // namespace ReviewSourceNs
using ReviewSource = ReviewSourceNs::ReviewSource;
