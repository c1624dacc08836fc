#include "render/qr_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/cpus.h"
#include "core/little_endian.h"
#include "core/text.h"

namespace tisk {

namespace {

constexpr std::size_t kQrTextSize = 501;

}  // namespace

QrRecord DecodeQrRecord(std::string_view r) {
    QrRecord q;
    q.column = ReadLeU16(r.data());
    q.line = ReadLeU16(r.data() + 2);
    q.lines = static_cast<unsigned char>(r[4]);
    q.placement = static_cast<unsigned char>(r[5]);
    q.page = static_cast<std::int16_t>(ReadLeU16(r.data() + 6));
    q.caption = ReadPString(reinterpret_cast<const std::uint8_t*>(r.data() + 8), 40);
    q.captionStyle = static_cast<QrCaptionStyle>(r[49]);
    const char* text = r.data() + 50;
    const void* nul = std::memchr(text, 0, kQrTextSize);
    q.text.assign(text, nul ? static_cast<const char*>(nul) - text : kQrTextSize);
    return q;
}

QrList::QrList(std::string bytes) : bytes_(std::move(bytes)), ahead_(UsableCpuCount() > 1) {
    for (std::size_t at = 0; at + QrRecord::kSize <= bytes_.size(); at += QrRecord::kSize) {
        // Pages are counted from 1: a record for page 0 or below stands on none.
        const int page = static_cast<std::int16_t>(ReadLeU16(bytes_.data() + at + 6));
        if (page >= 1) byPage_.emplace_back(page, at);
    }
    std::stable_sort(byPage_.begin(), byPage_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<QrRecord> QrList::OnPage(std::int64_t page) const {
    std::vector<QrRecord> records;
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
    std::vector<std::optional<QrMatrix>> symbols;
    if (aheadSymbols_.valid() && aheadPage_ == page) symbols = aheadSymbols_.get();
    std::vector<Code> codes;
    for (std::size_t i = 0; i < records.size(); ++i) {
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
    if (texts.empty()) return;
    aheadPage_ = page;
    aheadSymbols_ = std::async(std::launch::async, [texts = std::move(texts)] {
        std::vector<std::optional<QrMatrix>> symbols;
        for (const std::string& text : texts) symbols.push_back(EncodeQr(text, kListSymbolLevel));
        return symbols;
    });
}

}  // namespace tisk
