#include "app/job_queue.h"

#include <algorithm>
#include <climits>
#include <utility>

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
        case RequestCode::OpenSettings: {
            if (!host_.CheckPrinters()) return;
            // A settings window opens after a run, as its request came after the jobs it may be
            // about, and not while a set is being edited.
            {
                std::lock_guard lock(mutex_);
                if (running_ || held_) {
                    pendingSettings_ = payload;
                    return;
                }
            }
            host_.OpenSettings(payload);
            return;
        }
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
    QueuedJob entry;
    entry.arrived = std::chrono::steady_clock::now();
    const bool printers = host_.CheckPrinters();
    entry.pdf = pdf;
    entry.activateHost = job.back() != '*';
    if (!entry.activateHost) job.pop_back();
    entry.name = job;
    const std::string file = Cp1250ToUtf8(job) + ".TXT";
    const bool control =
        std::any_of(job.begin(), job.end(), [](char c) { return c > 0 && c < ' '; });
    // The longest name the job's files (.TXT, .CFG, .ERR) can take.
    const bool tooLong = file.size() > NAME_MAX;
    const bool plain = IsPlainFileName(Cp1250ToUtf8(job)) && !control && !tooLong;
    if (!printers) {
        // The host learns of the refusal from the job's result too.
        if (plain) host_.ReportJobRefused(entry.name, NoPrinterMessage(edition_));
        return;
    }
    if (!plain) {
        // The name as the message shows it: a control character would end or forge its line.
        std::string shown = job;
        for (char& c : shown)
            if (c > 0 && c < ' ') c = '?';
        const char* why = control   ? "obsahuje \xF8\xED"
                                      "dic\xED znaky"
                          : tooLong ? "je del\x9A\xED, ne\x9E dovoluje n\xE1zev souboru"
                                    : "neozna\xE8uje soubor v pracovn\xEDm adres\xE1\xF8i";
        notifier_.Show(Notifier::Kind::Error,
                       "N\xE1zev \xFAlohy \"" + shown + "\" nelze pou\x9E\xEDt: " + why + ".");
        return;
    }
    bool schedule = false;
    {
        // The old result goes within the same lock as the job comes, so that a run of that
        // name ending meanwhile sees the request (UnlessRequested).
        std::lock_guard lock(mutex_);
        host_.ClearJobResult(entry.name);
        // Jobs that wait for a release are kept, as are jobs not yet begun: only the printed
        // ones are forgotten.
        if (!running_) {
            jobs_.erase(jobs_.begin(), jobs_.begin() + static_cast<std::ptrdiff_t>(next_));
            next_ = 0;
        }
        if (MergeIntoPending(entry)) return;
        jobs_.push_back(entry);
        schedule = !running_ && !held_;
    }
    if (schedule) host_.ScheduleDriver();
}

void JobQueue::Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

bool JobQueue::Held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

void JobQueue::Release() {
    std::optional<std::string> settings;
    bool schedule = false;
    {
        std::lock_guard lock(mutex_);
        held_ = false;
        if (running_) return;
        schedule = next_ < jobs_.size();
        settings = std::exchange(pendingSettings_, std::nullopt);
    }
    if (schedule) host_.ScheduleDriver();
    if (settings) host_.OpenSettings(*settings);
}

std::vector<QueuedJob>::const_iterator JobQueue::FindPending(const std::string& job) const {
    // Names as the file system of the host matches them: "Faktura" is the job "FAKTURA".
    const std::u32string name = FoldFileName(Cp1250ToUtf8(job));
    for (auto it = jobs_.begin() + static_cast<std::ptrdiff_t>(next_); it != jobs_.end(); ++it)
        if (FoldFileName(Cp1250ToUtf8(it->name)) == name) return it;
    return jobs_.end();
}

bool JobQueue::MergeIntoPending(const QueuedJob& job) {
    const auto found = FindPending(job.name);
    if (found == jobs_.end()) return false;
    // The latest request says what the job is to be.
    QueuedJob& pending = jobs_[static_cast<std::size_t>(found - jobs_.begin())];
    pending.pdf = job.pdf;
    pending.activateHost = job.activateHost;
    return true;
}

void JobQueue::BeginRun() {
    std::lock_guard lock(mutex_);
    running_ = true;
}

bool JobQueue::DriverRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::optional<QueuedJob> JobQueue::NextJob() {
    std::lock_guard lock(mutex_);
    if (next_ >= jobs_.size()) return std::nullopt;
    return jobs_[next_++];
}

bool JobQueue::UnlessRequested(const std::string& job, const std::function<void()>& record) {
    std::lock_guard lock(mutex_);
    if (FindPending(job) != jobs_.end()) return false;
    record();
    return true;
}

std::vector<QueuedJob> JobQueue::DropPending() {
    std::lock_guard lock(mutex_);
    std::vector<QueuedJob> pending(jobs_.begin() + static_cast<std::ptrdiff_t>(next_), jobs_.end());
    jobs_.resize(next_);
    return pending;
}

std::vector<QueuedJob> JobQueue::Jobs() const {
    std::lock_guard lock(mutex_);
    return jobs_;
}

void JobQueue::EndRun() {
    std::optional<std::string> settings;
    bool schedule = false;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        // A job that came after the run took its last one.
        schedule = next_ < jobs_.size() && !held_;
        settings = std::exchange(pendingSettings_, std::nullopt);
    }
    if (schedule) host_.ScheduleDriver();
    if (settings) host_.OpenSettings(*settings);
}

}  // namespace tisk
