// The home screen (position 0) and the live radio of the Romanian editions.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::showRadio() {}
void grentu::hideRadio() { stop_all_sound(); }
void grentu::play_radio() {}
void grentu::stop_radio() {}
void grentu::stop_all_sound() { P.mixer.stop_all(); }

}  // namespace jr::app
