#pragma once

#include <stdexcept>

namespace tisk {

// The one error that ends a job while it renders: a strict number field of the stream that holds
// no number, or a page the device cannot begin. The message is UTF-8. The driver catches it,
// shows it and goes on with the next job; everything else reports failure through Status.
class JobError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace tisk
