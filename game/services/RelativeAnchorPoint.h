#pragma once
// RelativeAnchorPoint: where `point` (with its active children) sits as seen from `r`: r's anchored
// position plus the centre of point's bounding box in r's own space (origin at r's pivot, r's scale
// undone). A point with no active rect adds nothing.
#include "platform/math/Vector2.h"

namespace platform {
class RectTransform;
}

platform::Vector2 RelativeAnchorPoint(const platform::RectTransform& r, const platform::RectTransform& point);
