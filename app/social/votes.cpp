// Votes for and against the shown joke, and the two-tap report.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::onVotePlusPushed() {}
void grentu::onVotePlusReleased() {}
void grentu::onVotePlusClick() {}
void grentu::onVoteMinusPushed() {}
void grentu::onVoteMinusReleased() {}
void grentu::onVoteMinusClick() {}
void grentu::onReportInactiveClick() {}
void grentu::onReportClick() {}
void grentu::on_vote_timer() {}
void grentu::handle_check_vote() {}

}  // namespace jr::app
