// Invoke, the double-invoke guard, deactivate and the 10 s skip window.
#include "app/core/grentu.h"
#include "app/protocol/commands.h"

namespace jr::app {

void grentu::onInvoke(const std::vector<std::string>& args) {
  set_info("");
  hideMenu();
  invokeArg = args.empty() ? "undefined" : args.front();
  if (flag_access == 0 && flag_skip == 0) {
    P.scheduler.after(100, lifetime.guard([this] { doubleInvokeFix(); }));
    await_access();
  }
  // The locale follows every invoke, also one that the guard above turned away.
  locale = P.device.locale();
}

void grentu::forget_invoke_link() {
  invokeArg = "";
}

void grentu::onExit() {
  if (flag_exit == 0) send_command(cmd::exit());
  P.scheduler.stop(timer_like);
}

void grentu::skip_access_10() {
  flag_skip = 1;
  P.scheduler.reset(timer_skip);
  P.scheduler.start(timer_skip);
}

}  // namespace jr::app
