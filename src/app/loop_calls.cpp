#include "app/loop_calls.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace tisk {
namespace {

// One handed-over piece of work, shared by the waiting thread and the event loop: whichever
// comes second finds what the first decided.
struct Call {
    std::mutex mutex;
    std::condition_variable done;
    std::function<void()> work;
    bool started = false, finished = false, dropped = false;
};

class LoopNotifier : public Notifier {
  public:
    LoopNotifier(Notifier& shown, LoopCalls& loop) : shown_(shown), loop_(loop) {}
    void Show(Kind kind, const std::string& text) override {
        loop_.Run([&] { shown_.Show(kind, text); });
    }
    Answer Ask(const std::string& text, bool withCancel) override {
        Answer answer = Answer::Yes;
        loop_.Run([&] { answer = shown_.Ask(text, withCancel); });
        return answer;
    }
    // A warning is a line, never a box: written from the job's own thread.
    void Warn(const std::string& text) override { shown_.Warn(text); }
    void BringToFront() override {
        loop_.Run([&] { shown_.BringToFront(); });
    }

  private:
    Notifier& shown_;
    LoopCalls& loop_;
};

}  // namespace

LoopCalls::LoopCalls(QObject* context, std::function<bool()> ending)
    : context_(context), ending_(std::move(ending)) {}

bool LoopCalls::Run(const std::function<void()>& work) {
    if (QThread::currentThread() == context_->thread()) {
        work();
        return true;
    }
    auto call = std::make_shared<Call>();
    call->work = work;
    QMetaObject::invokeMethod(
        context_,
        [call] {
            {
                std::lock_guard lock(call->mutex);
                if (call->dropped) return;
                call->started = true;
            }
            call->work();
            std::lock_guard lock(call->mutex);
            call->finished = true;
            call->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(call->mutex);
    // Work begun is waited for: a box the loop shows closes when the loop ends.
    while (!call->finished) {
        if (!call->started && ending_ && ending_()) {
            call->dropped = true;
            return false;
        }
        call->done.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

std::unique_ptr<Notifier> MakeLoopNotifier(Notifier& shown, LoopCalls& loop) {
    return std::make_unique<LoopNotifier>(shown, loop);
}

}  // namespace tisk
