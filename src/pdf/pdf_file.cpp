#include "pdf/pdf_file.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/cp1250.h"
#include "core/cpus.h"
#include "core/files.h"

namespace tisk {

namespace fs = std::filesystem;

std::string PdfNumber(double value, int decimals) {
    std::string out;
    AppendNumber(out, value, decimals);
    return out;
}

// The table gives exact powers for the usual range without a call to pow; a negative or larger
// count falls back to it.
double PowerOfTen(int decimals) {
    static constexpr double kPowers[] = {1, 10, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    return decimals >= 0 && decimals <= 10 ? kPowers[decimals] : std::pow(10.0, decimals);
}

namespace {

// "00" to "99", for writing two digits at a time.
constexpr auto kDigitPairs = [] {
    // The pair for n starts at 2 * n: 42 is at positions 84 and 85.
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the digits of v (above 0) so that they end at `end`; returns where they start.
char* WriteDigits(char* end, unsigned long long v) {
    // Works from the right: 12345 writes "45", then "23", and the 1 left over as a single digit.
    while (v >= 100) {
        end -= 2;
        std::memcpy(end, &kDigitPairs[2 * (v % 100)], 2);
        v /= 100;
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, &kDigitPairs[2 * v], 2);
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

}  // namespace

void AppendNumber(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    // Within this, a value and its rounded count of last decimals are exact: their digits are
    // written directly, trailing zeros of the fraction left out.
    constexpr double kExact = 1e15;
    char text[32];
    char* const textEnd = text + sizeof text;
    if (decimals >= 0 && std::abs(value) < kExact) {
        // Most numbers of a page are whole: no rounding to do, no fraction to write.
        const auto whole = static_cast<long long>(value);
        if (static_cast<double>(whole) == value) {
            if (whole == 0) {
                out += '0';
                return;
            }
            char* first = WriteDigits(textEnd, whole < 0 ? -static_cast<unsigned long long>(whole)
                                                         : static_cast<unsigned long long>(whole));
            if (whole < 0) *--first = '-';
            out.append(first, static_cast<std::size_t>(textEnd - first));
            return;
        }
        // Halves, the centres of pens of odd width, are most of the others.
        const double twice = value * 2;
        if (decimals >= 1 && static_cast<double>(static_cast<long long>(twice)) == twice) {
            const auto halves = static_cast<long long>(twice);
            const unsigned long long units =
                (halves < 0 ? -static_cast<unsigned long long>(halves)
                            : static_cast<unsigned long long>(halves)) /
                2;
            char* first = textEnd - 2;
            first[0] = '.';
            first[1] = '5';
            if (units > 0) first = WriteDigits(first, units);
            if (halves < 0) *--first = '-';
            out.append(first, static_cast<std::size_t>(textEnd - first));
            return;
        }
    }
    const double scale = PowerOfTen(decimals);
    const double scaled = std::round(value * scale);
    if (decimals >= 0 && decimals <= 10 && std::abs(scaled) < kExact) {
        const auto n = static_cast<long long>(scaled);
        if (n == 0) {
            out += '0';
            return;
        }
        unsigned long long digits = n < 0 ? -static_cast<unsigned long long>(n) : n;
        int fraction = decimals;
        while (fraction > 0 && digits % 10 == 0) {
            digits /= 10;
            --fraction;
        }
        char* first = textEnd;
        for (int i = 0; i < fraction; ++i, digits /= 10)
            *--first = static_cast<char>('0' + digits % 10);
        if (fraction > 0) *--first = '.';
        // "0.5" is ".5" in PDF too; the shorter form it is.
        if (digits > 0) first = WriteDigits(first, digits);
        if (n < 0) *--first = '-';
        out.append(first, static_cast<std::size_t>(textEnd - first));
        return;
    }
    const double rounded = scaled / scale;
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded,
                                   std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    char* last = end;
    if (decimals > 0) {
        while (last > buffer && last[-1] == '0') --last;
        if (last > buffer && last[-1] == '.') --last;
    }
    const char* first = buffer;
    // "0.5" is ".5" in PDF too; the shorter form it is.
    if (last - first > 2 && first[0] == '0' && first[1] == '.') ++first;
    if (last - first > 3 && first[0] == '-' && first[1] == '0' && first[2] == '.') {
        out += '-';
        first += 2;
    }
    out.append(first, static_cast<std::size_t>(last - first));
}

std::string PdfHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "<";
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out + ">";
}

// Escapes use three octal digits each time, so a digit that follows is not taken into the escape:
// a line feed before "1" becomes \0121. The loop variable is unsigned so that bytes from 0x80 up
// take the octal branch too.
std::string PdfByteString(std::string_view bytes) {
    std::string out = "(";
    for (unsigned char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + ")";
}

// Printable ASCII reads the same in PDF's own text encoding and stays a plain string. Anything
// else becomes big-endian UTF-16 after a byte order mark: "Č" is written as <FEFF010C>.
std::string PdfTextString(std::string_view utf8) {
    bool ascii = true;
    for (unsigned char c : utf8) ascii = ascii && c >= 0x20 && c < 0x7F;
    if (ascii) return PdfByteString(utf8);
    std::string utf16 = "\xFE\xFF";
    auto unit = [&utf16](char32_t v) {
        utf16 += static_cast<char>(v >> 8);
        utf16 += static_cast<char>(v & 0xFF);
    };
    for (char32_t u : Utf8ToUtf32(utf8)) {
        // Characters beyond 16 bits need a surrogate pair: for U+1F600 the remainder 0xF600 splits
        // into D83D and DE00.
        if (u >= 0x10000) {
            unit(0xD800 + ((u - 0x10000) >> 10));
            unit(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            unit(u);
        }
    }
    return PdfHex(utf16);
}

namespace {

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Printing (also in high quality), copying and accessibility; no changes, notes or forms.
constexpr int kPermissions = static_cast<int>(0xFFFFF0C0u | 0x4u | 0x10u | 0x200u | 0x800u);

// The standard security handler, revision 4: a 128-bit key, AES for strings and streams.
constexpr std::size_t kKeyLength = 16;
// The padding fixed by the PDF standard. Readers use the same bytes, so a change here would give
// them a different key.
constexpr unsigned char kPasswordPad[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

using Bytes = std::string;

// Random bytes from the kernel.
void FillRandom(unsigned char* out, std::size_t n) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until the rest is filled.
    while (n > 0) {
        const ssize_t got = ::getrandom(out, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // A kernel without the call: the library's own source.
            std::random_device device;
            // out and n have moved on with each part received, so this fills only what is still
            // missing.
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(device());
            return;
        }
        out += got;
        n -= static_cast<std::size_t>(got);
    }
}

Bytes Md5(std::string_view data) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()));
    Bytes out(MD5_DIGEST_SIZE, '\0');
    md5_digest(&ctx, out.size(), reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

// Each call sets up a fresh cipher state, so the key stream starts over; the result is as long as
// the data.
Bytes Rc4(std::string_view key, std::string_view data) {
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
    Bytes out(data.size(), '\0');
    arcfour_crypt(&ctx, out.size(), reinterpret_cast<std::uint8_t*>(out.data()),
                  reinterpret_cast<const std::uint8_t*>(data.data()));
    return out;
}

// RC4 with the key, then 19 times with the key's bytes XORed with the round's number.
Bytes Rc4Rounds(const Bytes& key, Bytes data) {
    // The order of the rounds matters: a reader undoes them from round 19 back to the plain key.
    data = Rc4(key, data);
    for (int round = 1; round <= 19; ++round) {
        Bytes k = key;
        for (char& c : k) c = static_cast<char>(c ^ round);
        data = Rc4(k, data);
    }
    return data;
}

// A password padded or cut to 32 bytes.
Bytes PaddedPassword(std::string_view password) {
    // An empty password yields the 32 padding bytes alone; a longer one loses what follows byte
    // 32, so the subtraction below cannot go under zero.
    Bytes out(password.substr(0, 32));
    out.append(reinterpret_cast<const char*>(kPasswordPad), 32 - out.size());
    return out;
}

// The first key-length bytes of an MD5 hash, hashed again 50 times.
Bytes Rehash50(Bytes hash) {
    // An MD5 hash has 16 bytes, just the key length, so each round hashes the whole result of the
    // one before.
    for (int i = 0; i < 50; ++i) hash = Md5(std::string_view(hash).substr(0, kKeyLength));
    return hash.substr(0, kKeyLength);
}

// A UTF-8 password in PDFDocEncoding, as the handler takes it; characters it lacks become '?'.
Bytes PdfDocPassword(std::string_view utf8) {
    // Characters of PDFDocEncoding outside Latin-1, from byte 0x18 and from 0x80.
    static constexpr char16_t kLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                         0x02DD, 0x02DB, 0x02DA, 0x02DC};
    static constexpr char16_t kHigh[33] = {
        0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
        0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
        0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC};
    Bytes out;
    for (char32_t u : Utf8ToUtf32(utf8)) {
        // -1 means not found yet. Codes with the same value in both encodings are taken directly;
        // the others are searched in the two lists. The euro sign is entry 32 of kHigh and becomes
        // byte 0xA0; the unused slot before it keeps that position right.
        int byte = -1;
        if (u < 0x18 || (u >= 0x20 && u < 0x7F) || (u >= 0xA1 && u <= 0xFF && u != 0xAD))
            byte = static_cast<int>(u);
        for (int k = 0; k < 8 && byte < 0; ++k)
            if (kLow[k] == u) byte = 0x18 + k;
        for (int k = 0; k < 33 && byte < 0; ++k)
            if (kHigh[k] == u && u != kReplacement) byte = 0x80 + k;
        out += static_cast<char>(byte < 0 ? '?' : byte);
    }
    return out;
}

constexpr std::size_t kObjectsPerStream = 200;
constexpr std::size_t kMaxQueuedStreams = 8;
// Packers beyond these do not make a job faster: the pages are drawn no quicker.
constexpr int kMaxPackers = 4;
// libdeflate's levels, measured on a job of invoice pages (content of 20.6 KB a page before
// compression; the whole file's B/page, and pages/s of the whole job on one core): 4: 3879,
// 2325; 5: 3705, 2127; 6: 3675, 2040; 7: 3643, 1851; 8: 3566, 1333; 9: 3563, 1250; 10: 3473,
// 641. Level 6 compresses faster than a core draws, for the writer and a lone packer; two
// packers and more keep up with the drawing at level 8; level 10 and above would hold the
// drawing up.
constexpr int kLevel = 6;
constexpr int kPackedLevel = 8;

// The output starts at the largest size libdeflate can need, so the compression cannot run out of
// room, and is then cut to the real length.
std::string Deflate(libdeflate_compressor* compressor, std::string_view data) {
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, data.size());
    std::string out(bound, '\0');
    const std::size_t n =
        libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), bound);
    out.resize(n);
    return out;
}

// Threads that compress data handed to them, each with a compressor of its own; a thread more
// is started, up to `threads`, while data waits for one.
class Packer {
  public:
    Packer(int level, unsigned threads) : level_(level), max_(std::max(1u, threads)) {}
    // Threads leave only when the queue is empty, so jobs already handed in are still finished and
    // their futures fulfilled. The flag is set under the mutex so that a thread about to wait
    // cannot miss it.
    ~Packer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    std::future<std::string> Pack(std::string data) {
        Job job{std::move(data), {}};
        // Taken before the job moves into the queue, where a thread may pick it up at once.
        std::future<std::string> result = job.result.get_future();
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            // With one idle thread and two jobs waiting, another thread is started; with one job
            // the idle thread suffices.
            if (threads_.size() < max_ && jobs_.size() > idle_)
                threads_.emplace_back([this] { Run(); });
        }
        changed_.notify_one();
        return result;
    }

  private:
    void Run() {
        // A libdeflate compressor holds working state and cannot serve two threads at once.
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(level_);
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            --idle_;
            // The wait ends with an empty queue only after stop_ was set.
            if (jobs_.empty()) break;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            // Compressing without the lock lets other threads take jobs and callers add more.
            lock.unlock();
            job.result.set_value(Deflate(compressor, job.data));
            lock.lock();
        }
        lock.unlock();
        libdeflate_free_compressor(compressor);
    }

  private:
    struct Job {
        std::string data;
        std::promise<std::string> result;
    };
    int level_;
    std::size_t max_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::size_t idle_ = 0;  // threads waiting for data
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

struct PdfFile::Impl {
    PdfFileOptions options;
    std::string tempPath;   // the name the file has, or takes once complete
    bool unnamed = false;   // written as a file without a name (O_TMPFILE)
    bool finished = false;  // complete under tempPath, waiting for Commit
    std::FILE* file = nullptr;
    std::atomic<int> next{1};  // the next object number

    // The worker's side: the file, offsets and the object stream being filled.
    struct Item {
        enum Kind { Object, Stream, Finish } kind;
        int number = 0;
        // For an Object item this is the whole text of the object; for a Stream item, the
        // dictionary's entries without the brackets.
        std::string dict;
        std::string data;
        bool flate = true;
        std::future<std::string> packed;  // the data compressed, on its way from the packer
        std::string filter;
        int root = 0, info = 0;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> queue;
    std::size_t queuedStreams = 0;
    std::thread worker;   // none when the process may use one CPU alone
    bool closed = false;  // the cross-reference stream is written
    // Set while writing and read by Finish once the worker is joined, so it needs no lock.
    bool failed = false;
    std::string failure;

    // Cross-reference entries by object number: type 1 offset, type 2 object stream and index.
    struct Entry {
        // A number that was reserved but never written keeps type 0 and appears in the table as
        // free.
        std::uint8_t type = 0;
        std::uint64_t field2 = 0;
        std::uint32_t field3 = 0;
    };
    std::vector<Entry> entries;
    std::uint64_t offset = 0;
    std::vector<std::pair<int, std::string>> pendingObjects;
    libdeflate_compressor* compressor = nullptr;
    std::unique_ptr<Packer> packer;

    // Protection.
    std::string fileId;
    std::string key;
    int encryptObject = 0;

    // After the first failure nothing more is written, so the first reason is the one reported.
    // The running offset supplies the positions for the cross-reference table without asking the
    // file.
    void Write(std::string_view bytes) {
        if (failed) return;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            failed = true;
            failure = std::strerror(errno);
        }
        offset += bytes.size();
    }

    void Record(int number, Entry e) {
        // Objects may arrive in any order of their numbers; a gap is filled with default entries
        // until its object comes.
        if (entries.size() <= static_cast<std::size_t>(number))
            entries.resize(static_cast<std::size_t>(number) + 1);
        entries[static_cast<std::size_t>(number)] = e;
    }

    // The object's data in AES-128 CBC under the object's key: a random IV, then the data
    // padded to whole blocks.
    std::string Encrypt(int number, std::string_view data) {
        // The object's key: the file key, the object number's three low bytes, generation 0,
        // and "sAlT", hashed.
        std::string salted = key;
        for (int shift : {0, 8, 16}) salted += static_cast<char>((number >> shift) & 0xFF);
        // The explicit length is needed because the text starts with zero bytes, the two bytes of
        // generation 0.
        salted += std::string("\0\0sAlT", 6);
        const Bytes objectKey = Md5(salted);
        aes128_ctx aes;
        aes128_set_encrypt_key(&aes, reinterpret_cast<const std::uint8_t*>(objectKey.data()));
        std::uint8_t iv[AES_BLOCK_SIZE];
        FillRandom(iv, sizeof iv);
        // There is at least one byte of padding, and each holds the padding's length: 20 bytes of
        // data get 12 bytes of value 12, while 32 bytes get a whole extra block of 16.
        const std::size_t padded = (data.size() / AES_BLOCK_SIZE + 1) * AES_BLOCK_SIZE;
        // The IV is copied out before encrypting because cbc_encrypt overwrites its IV argument as
        // it goes.
        std::string out(reinterpret_cast<const char*>(iv), sizeof iv);
        out.append(data);
        out.append(padded - data.size(), static_cast<char>(padded - data.size()));
        auto* blocks = reinterpret_cast<std::uint8_t*>(out.data()) + AES_BLOCK_SIZE;
        cbc_encrypt(&aes, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), AES_BLOCK_SIZE, iv,
                    padded, blocks, blocks);
        return out;
    }

    // Data is compressed first and encrypted after, since encrypted bytes no longer compress;
    // /Length is written last because both steps change the size. The caller's filter is named
    // only when no compression is applied here.
    void WriteStream(int number, const std::string& dict, std::string data, bool flate,
                     const std::string& filter, bool encrypt = true,
                     std::future<std::string>* packed = nullptr) {
        std::string head = std::to_string(number) + " 0 obj\n<<" + dict;
        if (packed && packed->valid()) {
            // Waits until the packer is done with this stream. Later streams may be ready sooner,
            // but the file keeps the order of the queue.
            data = packed->get();
            head += "/Filter/FlateDecode";
        } else if (flate && options.compress) {
            data = Deflate(compressor, data);
            head += "/Filter/FlateDecode";
        } else if (!filter.empty()) {
            head += "/Filter" + filter;
        }
        // An empty key means the document is not protected.
        if (encrypt && !key.empty()) data = Encrypt(number, data);
        head += "/Length " + std::to_string(data.size()) + ">>stream\n";
        // The entry must hold the position of the object's first byte, so it is recorded before
        // the head is written.
        Record(number, {1, offset, 0});
        Write(head);
        Write(data);
        Write("\nendstream\nendobj\n");
    }

    // The objects collected so far as one object stream.
    void FlushObjects() {
        if (pendingObjects.empty()) return;
        const int number = next++;
        std::string header, body;
        for (std::size_t i = 0; i < pendingObjects.size(); ++i) {
            // The header lists each number with its offset in the body. Objects 5 and 7, the first
            // "<<>>", give "5 0 7 5 ": the second starts at 5, after four characters and a line
            // feed, and /First is 8.
            header +=
                std::to_string(pendingObjects[i].first) + " " + std::to_string(body.size()) + " ";
            body += pendingObjects[i].second;
            body += '\n';
            Record(pendingObjects[i].first,
                   {2, static_cast<std::uint64_t>(number), static_cast<std::uint32_t>(i)});
        }
        const std::string dict = "/Type/ObjStm/N " + std::to_string(pendingObjects.size()) +
                                 "/First " + std::to_string(header.size());
        pendingObjects.clear();
        // The stream is encrypted as a whole, so strings inside the collected objects are not
        // encrypted one by one.
        WriteStream(number, dict, header + body, true, {});
    }

    void WriteCrossReference(int root, int info) {
        // The last collected objects must be written first, so that their entries are in the
        // table.
        FlushObjects();
        const int number = next++;
        // The table lists its own stream too, so the entry has to exist before the rows are built.
        Record(number, {1, offset, 0});
        std::string table;
        table.reserve(entries.size() * 7);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Entry e = entries[i];
            // Object 0 heads the list of free entries and carries generation 65535 by the format's
            // rule.
            if (i == 0) e = {0, 0, 65535};
            table += static_cast<char>(e.type);
            // Each row has 7 bytes, high byte first, as /W[1 4 2] declares: an object at offset
            // 300 is 01, 00 00 01 2C, 00 00.
            for (int s = 24; s >= 0; s -= 8) table += static_cast<char>((e.field2 >> s) & 0xFF);
            table += static_cast<char>((e.field3 >> 8) & 0xFF);
            table += static_cast<char>(e.field3 & 0xFF);
        }
        std::string dict = "/Type/XRef/Size " + std::to_string(entries.size()) + "/W[1 4 2]/Root " +
                           std::to_string(root) + " 0 R/Info " + std::to_string(info) + " 0 R/ID[" +
                           PdfHex(fileId) + PdfHex(fileId) + "]";
        if (encryptObject) dict += "/Encrypt " + std::to_string(encryptObject) + " 0 R";
        const std::uint64_t start = offset;
        // Not encrypted, because a reader needs this stream to find the encryption dictionary in
        // the first place.
        WriteStream(number, dict, table, true, {}, false);
        Write("startxref\n" + std::to_string(start) + "\n%%EOF\n");
    }

    // Writes one item; false once the file is complete.
    bool Handle(Item& item) {
        if (item.kind == Item::Object) {
            pendingObjects.emplace_back(item.number, std::move(item.dict));
            if (pendingObjects.size() >= kObjectsPerStream) FlushObjects();
            return true;
        }
        if (item.kind == Item::Stream) {
            WriteStream(item.number, item.dict, std::move(item.data), item.flate, item.filter, true,
                        &item.packed);
            return true;
        }
        WriteCrossReference(item.root, item.info);
        if (!failed && std::fflush(file) != 0) {
            failed = true;
            failure = std::strerror(errno);
        }
        return false;
    }

    void Run() {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return !queue.empty(); });
                item = std::move(queue.front());
                queue.pop_front();
                if (item.kind == Item::Stream) --queuedStreams;
            }
            changed.notify_all();
            if (!Handle(item)) return;
        }
    }

    // Without a worker, the caller writes the item itself.
    void Push(Item item) {
        if (!worker.joinable()) {
            if (!closed) closed = !Handle(item);
            return;
        }
        std::unique_lock lock(mutex);
        // Streams wait for room; objects, a few small ones to a stream, go past them, so that
        // the fonts' objects need not wait while the worker waits for a page being packed.
        if (item.kind == Item::Stream) {
            changed.wait(lock, [this] { return queuedStreams < kMaxQueuedStreams; });
            ++queuedStreams;
        }
        queue.push_back(std::move(item));
        lock.unlock();
        changed.notify_all();
    }

    void Close() {
        if (worker.joinable()) {
            Push(Item{Item::Finish});
            worker.join();
        }
        closed = true;
        if (file) std::fclose(file);
        file = nullptr;
        packer.reset();
        if (compressor) libdeflate_free_compressor(compressor);
        compressor = nullptr;
    }

    // The owner password guards the permissions; the user password is empty.
    void SetUpProtection() {
        // Runs in Open after the file ID is drawn and before the worker starts. The steps depend
        // on each other: O goes into the file key, and the file key into U.
        const Bytes user = PaddedPassword("");
        // O: the padded user password in RC4 under a key from the owner password.
        const Bytes ownerKey = Rehash50(Md5(PaddedPassword(PdfDocPassword(options.ownerPassword))));
        const Bytes o = Rc4Rounds(ownerKey, user);
        // The file key: the user password, O, the permissions (low byte first) and the file ID.
        Bytes seed = user + o;
        for (int shift : {0, 8, 16, 24})
            seed += static_cast<char>((static_cast<std::uint32_t>(kPermissions) >> shift) & 0xFF);
        seed += fileId;
        key = Rehash50(Md5(seed));
        // U: the hash of the padding and the file ID in RC4 under the file key, padded to 32.
        Bytes u = Rc4Rounds(key, Md5(user + fileId));
        // The encrypted hash has 16 bytes; another 16 bring U to the 32 the dictionary needs.
        u.append(reinterpret_cast<const char*>(kPasswordPad), 16);
        encryptObject = next++;
        // The encryption dictionary stands outside the object streams, its strings in clear.
        std::string dict = std::to_string(encryptObject) +
                           " 0 obj\n<</Filter/Standard/V 4/R 4/Length 128/P " +
                           std::to_string(kPermissions) + "/O" + PdfHex(o) + "/U" + PdfHex(u) +
                           "/CF<</StdCF<</AuthEvent/DocOpen/CFM/AESV2/Length 16>>>>"
                           "/StmF/StdCF/StrF/StdCF/EncryptMetadata true>>\nendobj\n";
        // Written directly and not through WriteStream, so the key that is already set does not
        // encrypt it.
        Record(encryptObject, {1, offset, 0});
        Write(dict);
    }
};

PdfFile::PdfFile() : impl_(std::make_unique<Impl>()) {}

PdfFile::~PdfFile() {
    Abort();
}

bool PdfFile::Open(const PdfFileOptions& options, std::string* error) {
    Abort();
    impl_ = std::make_unique<Impl>();
    Impl& d = *impl_;
    d.options = options;
    const fs::path target(options.path);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    if (target.filename().empty()) {
        *error = "Soubor PDF " + Quoted(options.path) + " nem\xC3\xA1 jm\xC3\xA9no.";
        return false;
    }
    if (!fs::is_directory(folder, ec)) {
        *error = "Soubor PDF " + Quoted(options.path) + " nelze vytvo\xC5\x99it: slo\xC5\xBEka " +
                 Quoted(folder.string()) + " neexistuje.";
        return false;
    }
    // The file has no name while it is written, so a process that dies leaves nothing; it gets
    // its temporary name beside the target once complete. Where the file system cannot make
    // such a file, it is written under that name from the start.
    d.tempPath = TemporaryPathBeside(options.path);
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    d.unnamed = fd >= 0;
    if (fd < 0) {
        ::unlink(d.tempPath.c_str());
        fd = ::open(d.tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0 || !(d.file = ::fdopen(fd, "wb"))) {
        const std::string reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        if (!d.unnamed) ::unlink(d.tempPath.c_str());
        d.tempPath.clear();
        *error = "Soubor PDF " + Quoted(options.path) + " nelze vytvo\xC5\x99it: " + reason;
        return false;
    }
    d.compressor = libdeflate_alloc_compressor(kLevel);
    // The caller's thread draws the pages and counts among the CPUs the process may use: a
    // worker writes beside it when there is a second, and packers compress pages beside both
    // when there are more. On one CPU the caller writes and compresses itself.
    const int cpus = UsableCpuCount();
    if (options.compress && cpus > 2) {
        const int packers = std::min(cpus - 2, kMaxPackers);
        d.packer = std::make_unique<Packer>(packers > 1 ? kPackedLevel : kLevel,
                                            static_cast<unsigned>(packers));
    }
    unsigned char id[16];
    FillRandom(id, sizeof id);
    d.fileId.assign(reinterpret_cast<const char*>(id), sizeof id);
    d.Write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    if (options.protect) d.SetUpProtection();
    if (cpus > 1) d.worker = std::thread([&d] { d.Run(); });
    return true;
}

bool PdfFile::IsOpen() const {
    return impl_->file != nullptr;
}

bool PdfFile::Compressing() const {
    return impl_->options.compress;
}

// Gives out a number before the object exists, so that objects can refer to one another in any
// order.
int PdfFile::Reserve() {
    return impl_->next++;
}

// The text is the bare value without "obj" and "endobj", the form in which object streams hold it.
void PdfFile::AddObject(int number, std::string text) {
    Impl::Item item{Impl::Item::Object};
    item.number = number;
    item.dict = std::move(text);
    impl_->Push(std::move(item));
}

void PdfFile::AddStream(int number, std::string dict, std::string data, Flate flate,
                        std::string_view filter) {
    Impl::Item item{Impl::Item::Stream};
    item.number = number;
    item.dict = std::move(dict);
    item.flate = flate != Flate::None;
    // Strong compression begins here, on the pool, while the item waits its turn in the queue.
    // Without compression there is no packer, and the data travels in the item.
    if (flate == Flate::Strong && impl_->packer)
        item.packed = impl_->packer->Pack(std::move(data));
    else
        item.data = std::move(data);
    item.filter = std::string(filter);
    impl_->Push(std::move(item));
}

bool PdfFile::Finish(int root, int info, std::string* error) {
    Impl& d = *impl_;
    if (!d.file) {
        *error = "Dokument PDF nebyl zah\xC3\xA1jen.";
        return false;
    }
    Impl::Item item{Impl::Item::Finish};
    item.root = root;
    item.info = info;
    d.Push(std::move(item));
    if (d.worker.joinable()) d.worker.join();
    // Temporary files are private to their owner; the finished one gets a new file's mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const int fd = ::fileno(d.file);
    const mode_t mode = d.options.privateFile ? 0600 : 0666 & ~mask;
    bool named = std::fflush(d.file) == 0 && ::fchmod(fd, mode) == 0;
    if (named && d.unnamed) {
        // The unnamed file takes its temporary name; one of that name left by an earlier
        // process of the same id goes first.
        ::unlink(d.tempPath.c_str());
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        named =
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, d.tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0;
        d.unnamed = !named;
    }
    const int saved = errno;
    const bool closed = std::fclose(d.file) == 0;
    d.file = nullptr;
    if (d.failed || !closed || !named) {
        *error = "Soubor PDF " + Quoted(d.options.path) + " nelze zapsat: " +
                 (d.failed ? d.failure : std::string(std::strerror(named ? errno : saved)));
        Abort();
        return false;
    }
    d.finished = true;
    return true;
}

bool PdfFile::Commit(std::string* error) {
    Impl& d = *impl_;
    if (!d.finished) {
        *error =
            "Dokument PDF nebyl dokon\xC4\x8D"
            "en.";
        return false;
    }
    std::error_code ec;
    fs::rename(d.tempPath, d.options.path, ec);
    if (ec) {
        *error = "Soubor PDF " + Quoted(d.options.path) + " nelze zapsat: " + ec.message();
        Abort();
        return false;
    }
    d.tempPath.clear();
    d.finished = false;
    Abort();
    return true;
}

const std::string& PdfFile::FinishedPath() const {
    return impl_->tempPath;
}

void PdfFile::Abort() {
    Impl& d = *impl_;
    if (d.worker.joinable()) {
        Impl::Item item{Impl::Item::Finish};
        d.Push(std::move(item));
        d.worker.join();
    }
    d.Close();
    if (!d.tempPath.empty() && !d.unnamed) ::unlink(d.tempPath.c_str());
    d.tempPath.clear();
    d.unnamed = d.finished = false;
    d.queue.clear();
    d.pendingObjects.clear();
    d.entries.clear();
}

}  // namespace tisk
