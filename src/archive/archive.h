#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace tisk {

// The archive of what was printed: a copy of every job that printed, one folder a month, and a
// journal of every job, printed or not. Off unless a folder is set.

// The archive's folder: $TISK_ARCHIVE_DIR, else the line "TISK_ARCHIVE_DIR=<folder>" of
// $XDG_CONFIG_HOME/tisk/tisk.conf ($HOME/.config/tisk/tisk.conf); empty when neither sets one
// (the archive is off). Ends with '/' when set.
std::string ArchiveDirectory();

// One line of the journal: a job, its target and result, its archived copy.
struct JournalEntry {
    std::string time;     // local time, ISO 8601 with its offset ("2027-01-01T15:04:05+01:00")
    std::string job;      // UTF-8
    std::string title;    // the document's title (UTF-8)
    std::string edition;  // "full" or "classic"
    std::string pdf;      // a PDF job's file
    std::string queue;    // a printer job's queue, with its CUPS job id
    int cupsJob = 0;
    int pages = 0;
    std::string file;    // the copy, relative to the archive's folder; empty when none was kept
    std::string sha256;  // of the copy, hex
    bool printed = false;
    std::string error;  // why the job failed, or why its copy was not kept
    bool operator==(const JournalEntry&) const = default;
};

// The entry as one line of JSON, without its line end, and back; nullopt for a line that is
// not one.
std::string EncodeJournalLine(const JournalEntry& entry);
std::optional<JournalEntry> DecodeJournalLine(std::string_view line);

// The journal's entries, oldest first; lines that cannot be read are passed over.
std::vector<JournalEntry> ReadJournal(const std::string& archiveDir);

// The local time as the journal writes it, and as a copy's name carries it ("20270101-150405").
std::string JournalTime(std::time_t when);
std::string NameTime(std::time_t when);

// The SHA-256 of a file's bytes in hex; empty when it cannot be read.
std::string Sha256OfFile(const std::string& path);

// The archive's folder as jobs write into it. A folder that is gone is made again (mode 0700);
// journal lines that could not be written wait and go before the next line that can be.
class Archive {
  public:
    explicit Archive(std::string dir);
    const std::string& Dir() const { return dir_; }

    // The path a copy of `job` (UTF-8) printed at `when` is meant to have:
    // <dir>/<year>/<month>/<job>-<yyyymmdd>-<hhmmss>.pdf, its folders made (mode 0700).
    Result<std::string> CopyPath(const std::string& job, std::time_t when) const;
    // Puts the finished copy at `temp` in place at `path` without replacing any file: when the
    // name is taken, the next free one of "-2", "-3" ... before ".pdf". The path it got.
    Result<std::string> Place(const std::string& temp, const std::string& path) const;

    // Appends the entry to journal.jsonl, in one write, and syncs it. When the journal cannot be
    // written, the line waits in memory (with the lines before it) for the next entry.
    Status Record(const JournalEntry& entry);
    std::size_t Waiting() const { return waiting_.size(); }

    // Removes from every month's folder the temporary copies that processes which are gone
    // left there (a copy is written under a temporary name before it is placed).
    void RemoveLeftovers() const;

  private:
    std::string dir_;
    std::vector<std::string> waiting_;
};

}  // namespace tisk
