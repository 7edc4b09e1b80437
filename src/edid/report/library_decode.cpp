// libdisplay-info refuses a whole EDID for one part it cannot read (a
// speaker allocation data block of no bytes, an EDID version it does not
// know). So the report hands it one block at a time: the base block alone,
// then each extension behind the base block. Where it still refuses a
// CTA-861 block, the data block it refuses is left out of its copy, found by
// leaving out one after the other, and named with the reason; the rest of
// the block is shown.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "edid/edid_checksums.h"
#include "edid/edid_image.h"
#include "edid/report/data_blocks.h"
#include "edid/report/report_parts.h"

namespace cv1::edid::report_parts {

namespace {

constexpr std::uint8_t DummyDescriptorTag = 0x10;
constexpr std::size_t CtaHeaderSize = 4;

struct InfoDeleter {
    void operator()(di_info* info) const { di_info_destroy(info); }
};
using Info = std::unique_ptr<di_info, InfoDeleter>;

void fixChecksums(std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at + EdidBlockSize <= bytes.size(); at += EdidBlockSize) {
        const auto block = std::span(bytes).subspan(at, EdidBlockSize);
        block[EdidBlockSize - 1] = static_cast<std::uint8_t>(256u - EdidByteSum(block.first(EdidBlockSize - 1)));
    }
}

std::vector<std::uint8_t> withExtensions(std::span<const std::uint8_t> base, std::span<const std::uint8_t> extension) {
    // Room for both at once: one allocation, and GCC 12 at -O3 no longer
    // warns of a copy past the base block's 128 bytes in the growth path.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(EdidBlockSize + extension.size());
    bytes.assign(base.begin(), base.begin() + EdidBlockSize);
    bytes[EdidByte::ExtensionCount] = extension.empty() ? 0 : 1;
    bytes.insert(bytes.end(), extension.begin(), extension.end());
    fixChecksums(bytes);
    return bytes;
}

std::size_t extensionCount(const di_info& info) {
    std::size_t count = 0;
    for (auto p = di_edid_get_extensions(di_info_get_edid(&info)); p && *p; ++p) ++count;
    return count;
}

// The library read it, and kept the one extension given, if any.
Info parse(const std::vector<std::uint8_t>& bytes, bool withExtension) {
    Info info(di_info_parse_edid(bytes.data(), bytes.size()));
    if (info && withExtension && extensionCount(*info) != 1) info.reset();
    return info;
}

// The data blocks of a CTA-861 block left out, one after the other, until
// the library reads the copy; then each but the last is put back where the
// copy is read with it. None is left out when no copy is read.
template <typename Build>
Info parseLeavingOut(std::vector<bool>& leftOut, Build build) {
    for (std::size_t i = 0; i < leftOut.size(); ++i) {
        leftOut[i] = true;
        if (!parse(build(), true)) continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (!leftOut[j]) continue;
            leftOut[j] = false;
            if (!parse(build(), true)) leftOut[j] = true;
        }
        return parse(build(), true);
    }
    std::fill(leftOut.begin(), leftOut.end(), false);
    return nullptr;
}

// A base block the library reads whatever the EDID's own, for reading an
// extension behind it when the library refuses the EDID's base block.
std::vector<std::uint8_t> neutralBase() {
    std::vector<std::uint8_t> base(EdidBlockSize, 0);
    std::copy(EdidHeader.begin(), EdidHeader.end(), base.begin());
    base[18] = 1;
    base[19] = 4;
    std::fill(base.begin() + 38, base.begin() + 54, 0x01);
    for (std::size_t slot = 0; slot < EdidDescriptorCount; ++slot)
        base[EdidByte::FirstDescriptor + slot * EdidDescriptorSize + 3] = DummyDescriptorTag;
    fixChecksums(base);
    return base;
}

struct BaseDecode {
    Info info;
    std::vector<std::uint8_t> bytes;  // the copy the library read
};

// 0.2.0 refuses a base block only for its version (other than 1): the
// report then shows the extensions, read behind a neutral base block.
BaseDecode decodeBase(std::span<const std::uint8_t> base, EdidReport& report) {
    BaseDecode result;
    result.bytes = withExtensions(base, {});
    result.info = parse(result.bytes, false);
    if (result.info) return result;
    report.findings.push_back(
        {FindingLevel::Failure, 0,
         "libdisplay-info cannot read the base block (EDID version " + std::to_string(base[18]) + "." +
             std::to_string(base[19]) + "), so only its bytes' integrity is checked; a source may refuse the EDID."});
    report.notDecoded.push_back("block 0: the base block");
    result.bytes = neutralBase();
    return result;
}

// Why 0.2.0 refuses a data block, where the bytes show it.
std::string refusalReason(const CtaDataBlock& data) {
    const std::size_t size = data.length;
    switch (data.tag) {
    case 1: return size % 3 ? "its " + std::to_string(size) + " bytes are no whole number of 3-byte audio descriptors"
                            : "one of its audio descriptors has a reserved format or values";
    case 4: return "it holds " + std::to_string(size) + " bytes, fewer than the 3 of a speaker allocation";
    case 5: return "its " + std::to_string(size) + " bytes are none of the 7, 15 or 31 a transfer curve takes";
    default: return "the library finds its contents out of range";
    }
}

// A CTA-861 block without the data blocks left out: the kept ones moved up,
// the detailed timings after them, zeros to the checksum.
std::vector<std::uint8_t> ctaWithout(std::span<const std::uint8_t> block, const std::vector<CtaDataBlock>& blocks,
                                     const std::vector<bool>& leftOut) {
    std::vector<std::uint8_t> copy(block.begin(), block.begin() + CtaHeaderSize);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (leftOut[i]) continue;
        const auto from = block.begin() + static_cast<std::ptrdiff_t>(blocks[i].offset);
        copy.insert(copy.end(), from, from + static_cast<std::ptrdiff_t>(1 + blocks[i].length));
    }
    const std::size_t timings = block[2];
    const std::size_t dataEnd = copy.size();
    if (timings >= CtaHeaderSize && timings < EdidBlockSize - 1) {
        copy.insert(copy.end(), block.begin() + static_cast<std::ptrdiff_t>(timings), block.end() - 1);
        copy[2] = static_cast<std::uint8_t>(dataEnd);
    }
    copy.resize(EdidBlockSize, 0);
    return copy;
}

struct ExtensionDecode {
    Info info;
    const di_edid_ext* ext = nullptr;
};

ExtensionDecode decodeExtension(const std::vector<std::uint8_t>& base, std::span<const std::uint8_t> block, int index,
                                EdidReport& report) {
    ExtensionDecode result;
    const std::uint8_t tag = block[0];
    result.info = parse(withExtensions(base, block), true);
    if (!result.info && tag == CtaExtensionTag) {
        const std::vector<CtaDataBlock> blocks = CtaDataBlocks(block);
        std::vector<bool> leftOut(blocks.size(), false);
        result.info = parseLeavingOut(leftOut, [&] { return withExtensions(base, ctaWithout(block, blocks, leftOut)); });
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (!leftOut[i]) continue;
            const std::string name = CtaDataBlockName(blocks[i]) + " at " + HexByte(static_cast<unsigned>(blocks[i].offset));
            report.findings.push_back({FindingLevel::Failure, index,
                                       "libdisplay-info cannot read the " + name + ": " + refusalReason(blocks[i]) +
                                           "; the rest of the block is shown."});
        }
    }
    // DisplayID 2.0 and the other extension kinds the library keeps without
    // decoding are read from their bytes, and are no refusal.
    const bool libraryReads = tag == CtaExtensionTag || (tag == DisplayIdExtensionTag && block[1] < 0x20);
    if (!result.info) {
        if (libraryReads) {
            const bool offsetOutside = tag == CtaExtensionTag && block[2] != 0 && (block[2] < CtaHeaderSize || block[2] >= EdidBlockSize - 1);
            const std::string why = offsetOutside ? " (its detailed timing offset " + HexByte(block[2]) + " lies outside the block)" : "";
            report.findings.push_back({FindingLevel::Failure, index,
                                       "libdisplay-info cannot read this block" + why +
                                           "; only what is read from its bytes is shown, and a source may ignore "
                                           "the block."});
        }
        return result;
    }
    result.ext = *di_edid_get_extensions(di_info_get_edid(result.info.get()));
    return result;
}

}  // namespace

void AddLibraryFindings(const char* messages, int from, int to, EdidReport& report) {
    if (!messages) return;
    int block = WholeEdid;
    const std::string text(messages);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        // A "Block N, NAME:" line, then the block's messages indented.
        if (line[0] != ' ') {
            int number = 0;
            block = std::sscanf(line.c_str(), "Block %d", &number) == 1 ? number : WholeEdid;
            continue;
        }
        if (block != from) continue;
        report.findings.push_back({FindingLevel::Failure, to, line.substr(line.find_first_not_of(' '))});
    }
}

DecodedFacts DecodeWithLibrary(const std::vector<std::uint8_t>& bytes, std::size_t presentBytes, EdidReport& report) {
    DecodedFacts facts;
    const std::span<const std::uint8_t> base = std::span(bytes).first(EdidBlockSize);
    BaseDecode baseDecode = decodeBase(base, report);
    if (baseDecode.info) {
        DecodeBase(*di_info_get_edid(baseDecode.info.get()), base, presentBytes, report, facts);
        // The library's findings about bytes the input lacks are about the
        // zeros standing in for them.
        if (presentBytes >= EdidBlockSize) AddLibraryFindings(di_info_get_failure_msg(baseDecode.info.get()), 0, 0, report);
    }

    for (std::size_t index = 1; index * EdidBlockSize < bytes.size(); ++index) {
        const auto block = std::span(bytes).subspan(index * EdidBlockSize, EdidBlockSize);
        const int number = static_cast<int>(index);
        const ExtensionDecode ext = decodeExtension(baseDecode.bytes, block, number, report);
        if (ext.info) AddLibraryFindings(di_info_get_failure_msg(ext.info.get()), 1, number, report);
        if (block[0] == CtaExtensionTag) {
            DecodeCta(ext.ext ? di_edid_ext_get_cta(ext.ext) : nullptr, block, number, report, facts);
        } else if (block[0] == DisplayIdExtensionTag) {
            DecodeDisplayId(ext.ext ? di_edid_ext_get_displayid(ext.ext) : nullptr, block, number, report);
        } else {
            const auto info = std::find_if(report.blocks.begin(), report.blocks.end(),
                                           [&](const EdidBlockInfo& b) { return b.index == number; });
            const std::string name = info != report.blocks.end() ? info->name : "tag " + HexByte(block[0]);
            report.notDecoded.push_back("block " + std::to_string(number) + ": the whole " + name + " block");
        }
    }
    return facts;
}

}  // namespace cv1::edid::report_parts
