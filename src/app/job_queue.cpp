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

std::string NoPrinterMessage(Edition edition) {
    return edition == Edition::Full
               ? "Na tomto po\xE8\xEDta\xE8i nen\xED ve Windows nainstalov\xE1na \x9E\xE1"
                 "dn\xE1 tisk\xE1rna."
               : "Na tomto po\xE8\xEDta\xE8i nen\xED ve Windows instalov\xE1na \x9E\xE1"
                 "dn\xE1 tisk\xE1rna.";
}

void JobQueue::QueuePrint(bool pdf, std::string job) {
    // An empty payload names no job.
    if (job.empty()) return;
    const bool printers = host_.CheckPrinters();
    QueuedJob entry;
    entry.pdf = pdf;
    entry.activateHost = job.back() != '*';
    if (!entry.activateHost) job.pop_back();
    entry.name = job;
    const bool plain = IsPlainFileName(Cp1250ToUtf8(job));
    if (!printers) {
        // The host learns of the refusal from the job's result too.
        if (plain) host_.ReportJobRefused(entry.name, NoPrinterMessage(edition_));
        return;
    }
    if (!plain) {
        notifier_.Show(
            Notifier::Kind::Error,
            "N\xE1zev \xFAlohy \"" + job +
                "\" nelze pou\x9E\xEDt: neozna\xE8uje soubor v pracovn\xEDm adres\xE1\xF8i.");
        return;
    }
    host_.ClearJobResult(entry.name);
    // Jobs that wait for a release are kept, as are jobs not yet begun: only the printed ones
    // are forgotten.
    if (!running_) {
        jobs_.erase(jobs_.begin(), jobs_.begin() + static_cast<std::ptrdiff_t>(next_));
        next_ = 0;
    }
    if (Pending(entry)) return;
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

bool JobQueue::Pending(const QueuedJob& job) {
    // Names as the file system of the host matches them: "Faktura" is the job "FAKTURA".
    const std::u32string name = FoldFileName(Cp1250ToUtf8(job.name));
    for (std::size_t i = next_; i < jobs_.size(); ++i) {
        if (FoldFileName(Cp1250ToUtf8(jobs_[i].name)) != name) continue;
        // The latest request says what the job is to be.
        jobs_[i].pdf = job.pdf;
        jobs_[i].activateHost = job.activateHost;
        return true;
    }
    return false;
}

void JobQueue::BeginRun() {
    running_ = true;
}

std::optional<QueuedJob> JobQueue::NextJob() {
    if (next_ >= jobs_.size()) return std::nullopt;
    return jobs_[next_++];
}

std::vector<QueuedJob> JobQueue::DropPending() {
    std::vector<QueuedJob> pending(jobs_.begin() + static_cast<std::ptrdiff_t>(next_), jobs_.end());
    jobs_.resize(next_);
    return pending;
}

void JobQueue::EndRun() {
    running_ = false;
    if (!pendingSettings_) return;
    const std::string job = *pendingSettings_;
    pendingSettings_.reset();
    host_.OpenSettings(job);
}

}  // namespace tisk
