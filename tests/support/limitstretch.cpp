// Linked into every suite that links the application: its default limits on peers and players grow
// with the suite's own waits, so a crowded machine slows both alike. A suite whose subject is a
// limit sets that limit explicitly.
#include "timelimit.h"
#include "waits.h"

namespace
{
const bool g_stretched = [] {
    TimeLimit::setStretch(waitFactor());
    return true;
}();
} // namespace
