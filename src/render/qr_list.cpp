#include "render/qr_list.h"

#include <algorithm>
#include <cstring>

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

QrList::QrList(std::string_view bytes) {
    for (std::size_t at = 0; at + QrRecord::kSize <= bytes.size(); at += QrRecord::kSize) {
        QrRecord q = DecodeQrRecord(bytes.substr(at, QrRecord::kSize));
        // Pages are counted from 1: a record for page 0 or below stands on none.
        if (q.page >= 1) byPage_[q.page].push_back(std::move(q));
    }
}

const std::vector<QrRecord>& QrList::OnPage(std::int64_t page) const {
    static const std::vector<QrRecord> kNone;
    const auto it = byPage_.find(static_cast<int>(std::clamp<std::int64_t>(page, 0, 0xFFFF)));
    return it == byPage_.end() ? kNone : it->second;
}

}  // namespace tisk
