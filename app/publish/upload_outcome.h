// What the upload's reply did, as its handling returns it: the joke listed, refused or held for
// approval, a listing cut short, or no upload answer at all.
#pragma once

namespace jr::app {

enum class UploadOutcome {
  Listed,          // "trimite": the new list shows the joke
  Refused,         // "trimite_failed": the server's reason is shown
  AwaitsApproval,  // "trimite_approval": the take is on the server, waiting
  ListedCutShort,  // "trimite" without all its fields: listed, the rest of its handling undone
  NoUploadAnswer,  // another kind (a server error), or a refusal or approval cut short
};

// The upload's own handling ran to its end: nothing is left to lift or to say.
inline bool handled(UploadOutcome o) {
  return o == UploadOutcome::Listed || o == UploadOutcome::Refused ||
         o == UploadOutcome::AwaitsApproval;
}

}  // namespace jr::app
