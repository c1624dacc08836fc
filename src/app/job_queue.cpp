#include "app/job_queue.h"

#include "core/cp1250.h"
#include "core/files.h"
#include "core/request_frame.h"

namespace tisk {

JobQueue::JobQueue(Edition edition, Host& host, Notifier& notifier)
    : edition_(edition), host_(host), notifier_(notifier) {}

void JobQueue::HandleRequest(std::uint32_t code, std::uint32_t wParam, const std::string& payload) {
    if (wParam != 0 && edition_ == Edition::Full) host_.SetHostWindow(wParam);
    switch (static_cast<RequestCode>(code)) {
        case RequestCode::Quit:
            host_.Quit();
            return;
        case RequestCode::PrintOnPrinter:
        case RequestCode::PrintToPdf:
            QueuePrint(static_cast<RequestCode>(code) == RequestCode::PrintToPdf, payload);
            return;
        case RequestCode::OpenSettings:
            if (!host_.CheckPrinters()) return;
            // A settings window opened during a run would replace the job's font set under it,
            // and one opened during an edit the set being edited.
            if (running_ || held_)
                pendingSettings_ = payload;
            else
                host_.OpenSettings(payload);
            return;
        default:
            return;
    }
}

void JobQueue::QueuePrint(bool pdf, std::string job) {
    // An empty payload names no job.
    if (job.empty()) return;
    if (!host_.CheckPrinters()) return;
    QueuedJob entry;
    entry.pdf = pdf;
    entry.activateHost = job.back() != '*';
    if (!entry.activateHost) job.pop_back();
    entry.name = job;
    if (!IsPlainFileName(Cp1250ToUtf8(job))) {
        notifier_.Show(
            Notifier::Kind::Error,
            "N\xE1zev \xFAlohy \"" + job +
                "\" nelze pou\x9E\xEDt: neozna\xE8uje soubor v pracovn\xEDm adres\xE1\xF8i.");
        return;
    }
    // Jobs that wait for a release are kept: only a queue already printed is started anew.
    const bool waiting = held_ && next_ < jobs_.size();
    if (!running_ && !waiting) {
        jobs_.clear();
        next_ = 0;
    }
    jobs_.push_back(entry);
    if (!running_ && !held_) host_.ScheduleDriver();
}

void JobQueue::Hold() {
    held_ = true;
}

void JobQueue::Release() {
    held_ = false;
    if (running_) return;
    if (next_ < jobs_.size()) host_.ScheduleDriver();
    if (!pendingSettings_) return;
    const std::string job = *pendingSettings_;
    pendingSettings_.reset();
    host_.OpenSettings(job);
}

void JobQueue::BeginRun() {
    running_ = true;
}

std::optional<QueuedJob> JobQueue::NextJob() {
    if (next_ >= jobs_.size()) return std::nullopt;
    return jobs_[next_++];
}

void JobQueue::EndRun() {
    running_ = false;
    if (!pendingSettings_) return;
    const std::string job = *pendingSettings_;
    pendingSettings_.reset();
    host_.OpenSettings(job);
}

}  // namespace tisk
