#include "app/page_host.hpp"

namespace vesk {

PageHost::PageHost(const rt::KindRegistry& kinds, const rt::Manifest& assets, const PageServices& services,
                   const HostConfig& config)
    : ads_(services.connectivity, rt::AdMode::Frames),
      host_(kinds, assets, withAdverts(services, ads_), config) {}

HostServices PageHost::withAdverts(const PageServices& page, rt::SimulatedAdService& ads) {
    HostServices s;
    s.audio = page.audio;
    s.ini = page.ini;
    s.ads = &ads;
    s.connectivity = page.connectivity;
    s.url = page.url;
    s.device = page.device;
    return s;
}

}  // namespace vesk
