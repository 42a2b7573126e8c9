// The desktop device: SDL supplies the locales, the screen-saver switch and the browser.
#include "platform/desktop/device.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>

namespace jr::platform::desktop {

std::string locale_identifier(const std::string& language, const std::string& country) {
  if (language.empty()) return "en_US";
  std::string lang, ctry = country;
  // SDL already splits "en-US", but a system may hand over "en_US" as the language.
  size_t cut = language.find_first_of("-_");
  lang = language.substr(0, cut);
  if (cut != std::string::npos && ctry.empty()) ctry = language.substr(cut + 1);
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : ctry) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ctry.empty() ? lang : lang + "_" + ctry;
}

std::string DesktopDevice::locale() const {
  if (!locale_override_.empty()) return locale_override_;
  SDL_Locale* list = SDL_GetPreferredLocales();
  std::string out = "en_US";
  if (list && list[0].language) {
    out = locale_identifier(list[0].language, list[0].country ? list[0].country : "");
  }
  SDL_free(list);
  return out;
}

void DesktopDevice::set_keep_awake(bool on) {
  keep_awake_ = on;
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void DesktopDevice::set_render_quality(const std::string& quality) {
  quality_ = quality;
  // Low draws pictures with the nearest pixel; medium and high filter them.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality == "low" ? "nearest" : "linear");
}

bool DesktopDevice::open_url(const std::string& url) {
  opened_.push_back(url);
  if (record_links_) {
    std::printf("jokeradio: open-url %s\n", url.c_str());
    std::fflush(stdout);
    return true;
  }
  return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace jr::platform::desktop
