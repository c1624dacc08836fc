/*
 * Draws a job's pages a second time into a PDF for the archive, with pages_ set only while that
 * copy is alive. Begin sets it, NewPage draws through it, and Keep or Drop ends it. A failure
 * empties it, so later pages come back null and Keep writes the reason instead of a file.
 */
#include "print/archive_copy.h"

#include <utility>

namespace tisk {

ArchiveCopy::ArchiveCopy(Archive& archive, std::string job, std::time_t when)
    : archive_(archive), job_(std::move(job)), when_(when) {}

void ArchiveCopy::Fail(const std::string& why) {
    // The first reason wins if failures follow one another.
    if (error_.empty()) error_ = why;
    Drop();
}

void ArchiveCopy::Begin(const PdfSettings& job) {
    const Result<std::string> path = archive_.CopyPath(job_, when_);
    if (!path) return Fail(path.message());
    path_ = *path;
    PdfSettings copy = job;
    copy.path = path_;
    copy.pdfa = true;
    copy.privateFile = true;
    // The copy is kept by the folder's permissions; a reader needs no password for it.
    copy.protect = false;
    copy.ownerPassword.clear();
    copy.compress = true;
    const Result<Canvas*> first = document_.Begin(copy);
    if (!first) return Fail(first.message());
    pages_.emplace(document_, *first, copy.orientation);
}

Canvas* ArchiveCopy::NewPage() {
    if (!pages_) return nullptr;
    Canvas* page = pages_->NewPage();
    if (!page) Fail("the copy's page could not begin");
    return page;
}

void ArchiveCopy::Keep(JournalEntry& entry) {
    if (pages_) {
        if (const Status finished = document_.Finish(); !finished) {
            Fail(finished.message());
        } else {
            const Result<std::string> placed = archive_.Place(document_.FinishedPath(), path_);
            if (!placed) {
                Fail(placed.message());
            } else {
                // Cuts by length alone, so the placed path must begin with Dir().
                entry.file = placed->substr(archive_.Dir().size());
                entry.sha256 = Sha256OfFile(*placed);
            }
        }
    }
    // Runs a second time after a Fail above, so Drop must bear repeating.
    Drop();
    if (entry.file.empty()) entry.error = "not archived: " + error_;
}

void ArchiveCopy::Drop() {
    // The page device was built on document_, so it goes first.
    pages_.reset();
    document_.Abort();
}

}  // namespace tisk
