/*
 * Cuts a string of fixed-size records into an index by page and pairs the records of a page with
 * their QR symbols. Records are decoded from the kept bytes each time a page is asked for.
 * EncodeAhead() hands a page's texts to a worker thread, and Codes() later collects the finished
 * symbols or encodes on the calling thread when there are none.
 */
#include "render/qr_list.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/cpus.h"
#include "core/record.h"

namespace tisk {

namespace {

using T = FieldType;

// The order counts: kQrPage below picks the page field by its index 4. The last field ends at 50 +
// 501 = 551, which is QrRecord::kSize.
constexpr BoundField<QrRecord> kQrRecord[] = {
    Bind<&QrRecord::column>({"QrColumn", 0, 2, T::U16}),
    Bind<&QrRecord::line>({"QrLine", 2, 2, T::U16}),
    Bind<&QrRecord::lines>({"QrLines", 4, 1, T::U8}),
    Bind<&QrRecord::placement>({"QrPlacement", 5, 1, T::U8}),
    Bind<&QrRecord::page>({"QrPage", 6, 2, T::I16}),
    Bind<&QrRecord::caption>({"QrCaption", 8, 41, T::String}),
    Bind<&QrRecord::captionStyle>({"QrCaptionStyle", 49, 1, T::U8}),
    Bind<&QrRecord::text>({"QrText", 50, 501, T::Text}),
};
// The page alone, read for the index without decoding the rest.
constexpr const RecordField& kQrPage = kQrRecord[4].field;

}  // namespace

QrRecord DecodeQrRecord(std::string_view bytes) {
    QrRecord q;
    ReadRecord<QrRecord>(bytes, QrRecord::kSize, kQrRecord, q);
    return q;
}

std::vector<RecordField> QrRecordLayout() {
    return LayoutOf<QrRecord>(kQrRecord);
}

namespace {

using Symbols = std::vector<std::optional<QrMatrix>>;

// Gives one entry for each text in the same order; a text that cannot be encoded keeps its place
// as nullopt, so indices still match the records.
Symbols Encode(const std::vector<std::string>& texts) {
    Symbols symbols;
    for (const std::string& text : texts) symbols.push_back(EncodeQr(text, kListSymbolLevel));
    return symbols;
}

}  // namespace

// Encodes the symbols of the page asked for last, one page after another, on a thread of its
// own that lives as long as the list.
class QrList::Encoder {
  public:
    Encoder() : thread_([this] { Run(); }) {}
    ~Encoder() {
        {
            // Set under the lock, so the worker cannot miss the change between testing its
            // condition and going to sleep.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        // An encoding already under way is finished first, so this can wait for a whole page.
        thread_.join();
    }
    // Returns without waiting for the encoding. A result not yet taken is dropped, as only one
    // page is held.
    void Ask(std::int64_t page, std::vector<std::string> texts) {
        {
            std::lock_guard lock(mutex_);
            page_ = page;
            texts_ = std::move(texts);
            asked_ = true;
            result_.reset();
        }
        changed_.notify_all();
    }
    // The symbols of `page` when it was the page asked for last; else nothing.
    std::optional<Symbols> Take(std::int64_t page) {
        std::unique_lock lock(mutex_);
        // asked_ covers the time before the worker picks the page up, working_ the encoding
        // itself. With nothing asked for, this passes at once.
        changed_.wait(lock, [this] { return !asked_ && !working_; });
        if (!result_ || page_ != page) return std::nullopt;
        // Leaves result_ empty, so a second call for the same page gets nothing.
        return std::exchange(result_, std::nullopt);
    }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || asked_; });
            if (stop_) return;
            const std::vector<std::string> texts = std::move(texts_);
            asked_ = false;
            working_ = true;
            // Encoding runs unlocked, so that Ask() can post a newer page meanwhile.
            lock.unlock();
            std::optional<Symbols> symbols;
            try {
                symbols = Encode(texts);
            } catch (...) {
                // Encoded again when asked for, where the failure shows.
            }
            lock.lock();
            working_ = false;
            // A page asked for meanwhile replaces this one.
            if (!asked_) result_ = std::move(symbols);
            changed_.notify_all();
        }
    }

    // Guards the fields from page_ to result_, which both threads use.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t page_ = 0;
    std::vector<std::string> texts_;
    bool asked_ = false, working_ = false, stop_ = false;
    std::optional<Symbols> result_;
    std::thread thread_;  // last: it starts once the rest stands
};

// Defined here because unique_ptr needs the complete Encoder to destroy it.
QrList::QrList() = default;
QrList::~QrList() = default;

QrList::QrList(std::string bytes) : bytes_(std::move(bytes)) {
    if (UsableCpuCount() > 1) ahead_ = std::make_unique<Encoder>();
    // With 1200 bytes, records start at 0 and 551; the 98 bytes from 1102 on are too few for
    // another.
    for (std::size_t at = 0; at + QrRecord::kSize <= bytes_.size(); at += QrRecord::kSize) {
        // Pages are counted from 1: a record for page 0 or below stands on none.
        const auto page = static_cast<int>(
            ReadNumberField(reinterpret_cast<const std::uint8_t*>(bytes_.data() + at), kQrPage));
        if (page >= 1) byPage_.emplace_back(page, at);
    }
    // Only pages are compared, so stability is what keeps file order within a page.
    std::stable_sort(byPage_.begin(), byPage_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<QrRecord> QrList::OnPage(std::int64_t page) const {
    std::vector<QrRecord> records;
    // Clamped before narrowing, so a huge page number cannot wrap onto a real one: 70000 becomes
    // 65535, beyond what the signed 16-bit page field holds.
    const int key = static_cast<int>(std::clamp<std::int64_t>(page, 0, 0xFFFF));
    const auto [first, last] =
        std::equal_range(byPage_.begin(), byPage_.end(), std::pair<int, std::size_t>{key, 0},
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = first; it != last; ++it)
        records.push_back(
            DecodeQrRecord(std::string_view(bytes_).substr(it->second, QrRecord::kSize)));
    return records;
}

std::vector<QrList::Code> QrList::Codes(std::int64_t page) {
    std::vector<QrRecord> records = OnPage(page);
    Symbols symbols;
    if (ahead_)
        if (std::optional<Symbols> encoded = ahead_->Take(page)) symbols = std::move(*encoded);
    std::vector<Code> codes;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Both lists come from OnPage() over the same bytes, so index i means the same record.
        std::optional<QrMatrix> symbol = i < symbols.size()
                                             ? std::move(symbols[i])
                                             : EncodeQr(records[i].text, kListSymbolLevel);
        codes.push_back({std::move(records[i]), std::move(symbol)});
    }
    return codes;
}

void QrList::EncodeAhead(std::int64_t page) {
    if (!ahead_) return;
    std::vector<std::string> texts;
    for (QrRecord& q : OnPage(page)) texts.push_back(std::move(q.text));
    // An empty page is not posted; Take() then finds another page number and returns nothing.
    if (!texts.empty()) ahead_->Ask(page, std::move(texts));
}

}  // namespace tisk
