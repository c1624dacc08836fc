/*
 * Builds the pieces a PDF/A file needs beyond its pages: the XMP packet, the sRGB profile's bytes
 * and the output intent that points at the profile, along with the date form used by the PDF
 * information dictionary. Both date forms come from one formatter, so the same time gives the same
 * moment and zone in each. The functions keep no state; the caller stores the results as objects
 * and supplies the profile's object number.
 */
#include "pdf/pdfa.h"

#include <cstdio>
#include <cstdlib>

#include "core/files.h"

namespace tisk {
namespace {

// Where Debian's packages keep an sRGB profile, the one the package depends on first.
constexpr const char* kSrgbProfiles[] = {
    "/usr/share/color/icc/sRGB.icc",
    "/usr/share/color/icc/colord/sRGB.icc",
    "/usr/share/color/icc/ghostscript/srgb.icc",
};
// Written into the output intent whichever of the profile files was found.
constexpr const char* kSrgbName = "sRGB IEC61966-2.1";

std::tm Local(std::time_t when) {
    // localtime_r fills this caller-owned struct, so threads don't share localtime's static
    // buffer.
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

// The offset from UTC in minutes.
long Offset(const std::tm& local) {
    // tm_gmtoff is in seconds east of UTC: 3600 gives 60, and zones west of UTC come out negative.
    return local.tm_gmtoff / 60;
}

// Appends UTF-8 text escaped for element content or a quoted attribute. Bytes of 0x80 and above
// pass through unchanged, so multibyte characters stay whole; a carriage return is dropped.
void AppendXml(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters have no place in XML.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
        }
    }
}

// The local time of `when` as `format` (strftime) writes it, then its zone: "Z", or the offset
// as `zoneFormat` writes its sign, hours and minutes.
std::string LocalTime(std::time_t when, const char* format, const char* zoneFormat) {
    const std::tm local = Local(when);
    // Room enough for the longer of the two formats, whose text is 19 characters.
    char text[40];
    std::strftime(text, sizeof text, format, &local);
    // The sign is written apart and labs applied before dividing, as the remainder of a negative
    // number would be negative too: -210 gives '-', 3 and 30.
    const long offset = Offset(local);
    char zone[40] = "Z";
    if (offset != 0)
        std::snprintf(zone, sizeof zone, zoneFormat, offset < 0 ? '-' : '+', std::labs(offset) / 60,
                      std::labs(offset) % 60);
    return std::string(text) + zone;
}

// "2027-01-01T15:04:05+01:00": the same moment as PdfDate gives.
std::string XmpDate(std::time_t when) {
    // The zone format must take a char and two longs, in that order, to match the snprintf call.
    return LocalTime(when, "%Y-%m-%dT%H:%M:%S", "%c%02ld:%02ld");
}

}  // namespace

std::string PdfDate(std::time_t when) {
    // 15:04:05 on 1 January 2027, an hour ahead of UTC, gives D:20270101150405+01'00'; at UTC the
    // ending is just Z.
    return LocalTime(when, "D:%Y%m%d%H%M%S", "%c%02ld'%02ld'");
}

std::string XmpMetadata(std::string_view title, std::string_view author, std::string_view creator,
                        std::string_view producer, std::time_t when) {
    const std::string date = XmpDate(when);
    // The escaped bytes in `begin` are the UTF-8 byte order mark, which tells XMP readers the
    // packet's encoding.
    std::string x =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\"\n"
        " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
        " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
        " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
        "<dc:format>application/pdf</dc:format>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">";
    AppendXml(x, title);
    x += "</rdf:li></rdf:Alt></dc:title>\n";
    // Without an author the whole element is left out, not written with an empty entry.
    if (!author.empty()) {
        x += "<dc:creator><rdf:Seq><rdf:li>";
        AppendXml(x, author);
        x += "</rdf:li></rdf:Seq></dc:creator>\n";
    }
    x += "<xmp:CreatorTool>";
    AppendXml(x, creator);
    x += "</xmp:CreatorTool>\n<xmp:CreateDate>" + date + "</xmp:CreateDate>\n<xmp:ModifyDate>" +
         date + "</xmp:ModifyDate>\n<xmp:MetadataDate>" + date + "</xmp:MetadataDate>\n";
    x += "<pdf:Producer>";
    AppendXml(x, producer);
    // Part 2 with conformance B is the file's own claim to be PDF/A-2b; end="w" marks the packet
    // as one that may be edited in place.
    x += "</pdf:Producer>\n"
         "<pdfaid:part>2</pdfaid:part>\n"
         "<pdfaid:conformance>B</pdfaid:conformance>\n"
         "</rdf:Description>\n"
         "</rdf:RDF>\n"
         "</x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>";
    return x;
}

// The first file that can be read wins. With none, PdfWriter::Finish gives up the PDF/A document.
std::optional<std::string> SrgbProfile() {
    for (const char* path : kSrgbProfiles)
        if (std::optional<std::string> bytes = ReadFileBytes(path, 1 << 20)) return bytes;
    return std::nullopt;
}

// `profile` is the object number of the ICC stream in the same file: 12 becomes "12 0 R".
// GTS_PDFA1 is the subtype for PDF/A-2 as well.
std::string SrgbOutputIntent(int profile) {
    return std::string("<</Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(") + kSrgbName +
           ")/Info(" + kSrgbName + ")/DestOutputProfile " + std::to_string(profile) + " 0 R>>";
}

}  // namespace tisk
