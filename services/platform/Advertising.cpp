#include "services/platform/Advertising.h"

namespace ew::services {

void HouseAdvertising::Initialise(Done done) {
    m_Initialised = true;
    if (done) done(true);
}

void HouseAdvertising::LoadInterstitial(Done done) {
    // Like any advertising service, nothing loads before it is initialised.
    m_Ready = m_Initialised;
    if (done) done(m_Ready);
}

bool HouseAdvertising::ShowInterstitial() {
    if (!m_Ready) return false;
    m_Ready = false;
    if (m_OpenScreen) m_OpenScreen();
    return true;
}

} // namespace ew::services
