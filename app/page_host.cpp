/*
 * Builds the page's host over its own simulated adverts, constructed first because the host's
 * services point to them.
 */
#include "app/page_host.hpp"

namespace vesk {

PageHost::PageHost(const rt::KindRegistry& kinds, const rt::Manifest& assets, const HostServices& services,
                   const HostConfig& config)
    : ads_(services.connectivity, rt::AdMode::Frames), host_(kinds, assets, withAdverts(services, ads_), config) {}

}  // namespace vesk
