/*
 * Fetches the trimmed build number from the package information service when the page is ready,
 * then signals the change.
 */
#include "aboutpagestate.h"

#include "appservices.h"
#include "platformservices.h"

void AboutPageState::pageReady()
{
    // Cleared first, so a failed lookup leaves it empty, not stale.
    m_buildNumber.clear();
    if (services() && services()->platformServices()) {
        const auto package = services()->platformServices()->get<PackageInformationService>();
        if (package.ok())
            m_buildNumber = (*package)->buildNumber().trimmed();
    }
    Q_EMIT changed();
}
