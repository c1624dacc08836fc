#pragma once

#include <functional>
#include <memory>
#include <string>

#include "canvas/notifier.h"

class QObject;

namespace tisk {

// Work that another thread hands to the event loop and waits for: the boxes, beeps and window
// activations that a job asks for are the event loop's to do.
class LoopCalls {
  public:
    // `context` lives on the event loop's thread; `ending` tells that the program is ending.
    LoopCalls(QObject* context, std::function<bool()> ending);

    // Runs `work` on the event loop's thread and waits until it is done; on that thread it runs
    // at once. False when the program began to end before the work began: it is then never done.
    bool Run(const std::function<void()>& work);

  private:
    QObject* context_;
    std::function<bool()> ending_;
};

// A notifier for another thread whose boxes `shown` shows on the event loop; when the program
// ends before a box is shown, the box gets its default answer without being shown.
std::unique_ptr<Notifier> MakeLoopNotifier(Notifier& shown, LoopCalls& loop);

}  // namespace tisk
