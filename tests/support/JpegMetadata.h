#pragma once
// The metadata phones, cameras and editors put in a JPEG before its picture, as they write it:
// XMP packets in standard XMP segments (APP1), Extended XMP (where phones keep a portrait's depth
// map and its original) and Photoshop's resources (APP13). None of it is the picture's.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/ChunkBombs.h"
#include "support/LibjpegFiles.h"

namespace testsupport {

// An XMP packet of `bytes` bytes as writers leave one: its wrapper around a description with
// `properties`, padded with spaces and line ends, which let the packet be edited in place.
inline std::string XmpPacket(size_t bytes, const std::string& properties = {}) {
    std::string packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Camera\" " +
        properties + "/></rdf:RDF></x:xmpmeta>\n";
    const std::string end = "<?xpacket end=\"w\"?>", line = std::string(99, ' ') + '\n';
    packet.reserve(bytes);
    while (packet.size() + line.size() + end.size() <= bytes) packet += line;
    packet.resize(std::max(packet.size(), bytes - std::min(bytes, end.size())), ' ');
    return packet + end;
}

inline const std::string kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);

// A phone's XMP after the JFIF segment: the packet in an APP1 segment of a few hundred bytes,
// naming the extended XMP (a portrait's depth map, its original) that follows, `bytes` of it in
// APP1 segments of 65,000 bytes each.
inline std::string PhoneXmpSegments(uint32_t bytes) {
    const std::string guid = "2F1B6E0C94D57A38C1E60B4D9A7F3258";  // the extended packet's MD5
    std::string s =
        JpegSegment(0xE1, kXmpSignature + XmpPacket(600,
                                                    "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
                                                    "xmpNote:HasExtendedXMP=\"" +
                                                        guid + "\""));
    const std::string extended = XmpPacket(bytes);
    for (uint32_t offset = 0; offset < bytes; offset += 65000) {
        std::string head = std::string("http://ns.adobe.com/xmp/extension/\0", 35) + guid;
        chunkbombs::PutBe32(head, bytes), chunkbombs::PutBe32(head, offset);
        s += JpegSegment(0xE1, head + extended.substr(offset, 65000));
    }
    return s;
}

// `bytes` of XMP in segments of 65,000 bytes of packet each: standard XMP segments (APP1), or
// Photoshop's (APP13), each an image resource block holding the packet as its XMP resource.
inline std::string XmpSegments(size_t bytes, bool photoshop) {
    const std::string packet = XmpPacket(65000);
    std::string payload = kXmpSignature + packet;
    if (photoshop) {
        payload = std::string(
            "Photoshop 3.0\0"
            "8BIM\x04\x24\0\0",
            22);
        chunkbombs::PutBe32(payload, uint32_t(packet.size()));
        payload += packet;
    }
    const std::string segment = JpegSegment(photoshop ? 0xED : 0xE1, payload);
    std::string s;
    s.reserve(bytes + segment.size());
    while (s.size() < bytes) s += segment;
    return s;
}

// An ICC profile of `bytes` bytes as a JPEG carries one: in APP2 segments of up to 65,519 bytes
// of it, each numbered, with the count of them.
inline std::string IccSegments(size_t bytes) {
    constexpr size_t kPerSegment = 65519;
    const size_t count = (bytes + kPerSegment - 1) / kPerSegment;
    std::string profile(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) profile[i] = char(i * 31 + i / 977);
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += JpegSegment(0xE2, std::string("ICC_PROFILE\0", 12) + char(i + 1) + char(count) +
                                   profile.substr(i * kPerSegment, kPerSegment));
    return s;
}

// `jpeg` with a phone's metadata put at `at`: `exif` (its segment), a 4 MiB ICC profile, and
// `bytes` of Extended XMP after the XMP packet that names it, as exiftool writes a portrait's
// depth map, in APP1 segments of `payload` bytes each; as the pieces of a sparse file (where each
// stands, and its bytes), the extended packet's bytes its holes.
inline std::vector<std::pair<uint64_t, std::string>> WithPhoneMetadata(const std::string& jpeg, size_t at,
                                                                        const std::string& exif, uint64_t bytes,
                                                                        size_t payload) {
    const std::string guid = "2F1B6E0C94D57A38C1E60B4D9A7F3258";
    std::vector<std::pair<uint64_t, std::string>> pieces{
        {0, jpeg.substr(0, at) + exif + IccSegments(64 * 65519) +
                JpegSegment(0xE1, kXmpSignature + XmpPacket(600,
                                                             "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
                                                             "xmpNote:HasExtendedXMP=\"" +
                                                                 guid + "\""))}};
    uint64_t next = pieces.front().second.size();
    for (uint64_t offset = 0; offset < bytes;) {
        std::string head = std::string("http://ns.adobe.com/xmp/extension/\0", 35) + guid;
        chunkbombs::PutBe32(head, uint32_t(std::min<uint64_t>(bytes, UINT32_MAX)));
        chunkbombs::PutBe32(head, uint32_t(offset));
        const size_t chunk = size_t(std::min<uint64_t>(payload - head.size(), bytes - offset));
        const size_t length = 2 + head.size() + chunk;
        pieces.emplace_back(next, std::string{'\xFF', '\xE1', char(length >> 8), char(length & 255)} + head);
        next += 2 + length;
        offset += chunk;
    }
    pieces.emplace_back(next, jpeg.substr(at));
    return pieces;
}

}  // namespace testsupport
