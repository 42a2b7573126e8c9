// The Facebook login, the teller's picture, likes and shares, and the secure replies.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::fb_init() {
  P.facebook.init(app == "KZ" ? P.config.fb_app_id_kz : P.config.fb_app_id_multi);
}
void grentu::fb_login() {}
void grentu::fb_logout() {}
void grentu::onLikeClick() {}
void grentu::onShareClick() {}
void grentu::on_like_timer() {}
void grentu::handle_secure_failed() {}
void grentu::handle_secure_completed() {}

}  // namespace jr::app
