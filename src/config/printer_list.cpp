#include "config/printer_list.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <thread>

#include "core/record.h"

namespace tisk {
namespace {

// One printer of the list.
struct PrinterRecord {
    std::string Name;
    bool Current = false;
};

constexpr std::size_t kRecordSize = 62;
constexpr BoundField<PrinterRecord> kPrinterRecord[] = {
    Bind<&PrinterRecord::Name>({"Name", 0, 61, FieldType::String}),
    Bind<&PrinterRecord::Current>({"Current", 61, 1, FieldType::U8}),
};

// The lock is normally free at once; a host that is reading the list holds it only briefly, so a
// few tries with a short pause are enough.
constexpr int kAttempts = 5;
constexpr auto kPause = std::chrono::milliseconds(20);

// Opens or creates the file under an exclusive lock, untruncated: a host reading the old list
// under its lock keeps seeing it whole. A link (symbolic, or a second name of a file elsewhere),
// anything but a regular file, or a file of another user is never written. -1 when every
// attempt failed.
int OpenExclusive(const std::string& path, int attempts) {
    for (int i = 0; i < attempts; ++i) {
        if (i > 0) std::this_thread::sleep_for(kPause);
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == ELOOP) return -1;
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            st.st_nlink > 1) {
            ::close(fd);
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        ::close(fd);
    }
    return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string RootOf(const std::string& workDir) {
    std::filesystem::path dir(workDir);
    if (!dir.has_filename()) dir = dir.parent_path();
    std::string root = dir.parent_path().string();
    if (root.empty() || root.back() != '/') root += '/';
    return root;
}

}  // namespace

std::vector<RecordField> PrinterRecordLayout() {
    return LayoutOf<PrinterRecord>(kPrinterRecord);
}

std::string EncodePrinterList(const std::vector<std::string>& printers, int current) {
    std::string out;
    const RecordField& name = kPrinterRecord[0].field;
    for (std::size_t i = 0; i < printers.size(); ++i) {
        // The name as the record holds it is what is looked at.
        const std::string kept = printers[i].substr(0, name.size - 1);
        if (kept.find("on PUB:") != std::string::npos) continue;
        out += WriteRecord<PrinterRecord>({kept, static_cast<int>(i) == current}, kRecordSize,
                                          kPrinterRecord);
    }
    return out;
}

std::string PublishPrinterList(const std::string& workDir, const std::vector<std::string>& printers,
                               int current, Edition edition, Notifier& notifier) {
    const std::string records = EncodePrinterList(printers, current);
    std::string path;
    int fd = -1;
    if (edition == Edition::Classic) {
        path = RootOf(workDir) + "MOL-WIN.OPT";
        fd = OpenExclusive(path, 1);
    }
    if (fd < 0) {
        path = workDir + "MOL-WIN.OPT";
        fd = OpenExclusive(path, kAttempts);
    }
    if (fd < 0) {
        notifier.Show(
            Notifier::Kind::Error,
            edition == Edition::Classic
                ? "Nelze zalo\x9Eit konfigura\xE8n\xED soubor\rC:\\MOLIT.PRN\\MOL-WIN.OPT !"
                : "Nelze zalo\x9Eit konfigura\xE8n\xED soubor C:\\MOLIT.PRN\\MOL-WIN.OPT!");
        return {};
    }
    const bool ok = ::ftruncate(fd, 0) == 0 && WriteAll(fd, records);
    ::close(fd);
    return ok ? path : std::string();
}

}  // namespace tisk
