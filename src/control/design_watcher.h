// What a program may add around the design loop: it is told when a design
// begins and when a design's result screen stands complete, and does its
// own work beside the program without changing what the program shows.
#pragma once

#include "pc/host.h"
#include "record/design_record.h"

namespace vord::control {

class DesignWatcher {
 public:
  virtual ~DesignWatcher() = default;
  // The form of a new design is about to come up.
  virtual void DesignBegins() = 0;
  // `record` is finished and its result screen is being painted; the wait
  // for its Y or N follows.
  virtual void ResultComplete(const design::DesignRecord& record) = 0;
};

// A host that passes through to the one a program made, watching its
// designs; AfterHost runs once that host is gone (the terminal given back).
class HostSession : public platform::Host, public DesignWatcher {
 public:
  virtual void AfterHost() = 0;
};

}  // namespace vord::control
