#pragma once

#include <stdexcept>

namespace tisk {

// The one error that ends a job while it renders: a strict number field of the stream that holds
// no number, a page the device cannot begin, or the end of the program. The message is UTF-8. The
// driver catches it, shows it and goes on with the next job; everything else reports failure
// through Status.
class JobError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a job asked to end with the program ends with.
inline constexpr const char* kJobInterrupted =
    "Tisk \xC3\xBAlohy byl p\xC5\x99"
    "eru\xC5\xA1"
    "en ukon\xC4\x8D"
    "en\xC3\xADm programu.";

}  // namespace tisk
