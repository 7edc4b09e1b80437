// The base block from libdisplay-info's decode. Each part is shown only when
// the input holds all of its bytes: a base block cut short is described from
// the bytes it has, never from the zeros that stand in for the rest.

#include <algorithm>
#include <string>

#include "edid/edid_image.h"
#include "edid/report/report_parts.h"

namespace cv1::edid::report_parts {

namespace {

// Each End value is the offset just past the last byte a part needs, so a part is shown when
// present is at least that large: the vendor fields take bytes 0 to 17 and need present >= 18.
constexpr std::size_t VendorEnd = 18, VersionEnd = 20, BasicEnd = 25, ColorEnd = 35, EstablishedEnd = 38;
// Eight slots of two bytes cover offsets 38 to 53.
constexpr std::size_t StandardStart = 38, StandardSize = 2, StandardCount = 8;
constexpr std::uint8_t RangeLimitsTag = 0xFD;

const char* interfaceName(di_edid_video_input_digital_interface value) {
    switch (value) {
    case DI_EDID_VIDEO_INPUT_DIGITAL_DVI: return "DVI";
    case DI_EDID_VIDEO_INPUT_DIGITAL_HDMI_A: return "HDMI-a";
    case DI_EDID_VIDEO_INPUT_DIGITAL_HDMI_B: return "HDMI-b";
    case DI_EDID_VIDEO_INPUT_DIGITAL_MDDI: return "MDDI";
    case DI_EDID_VIDEO_INPUT_DIGITAL_DISPLAYPORT: return "DisplayPort";
    default: return "undefined";
    }
}

const char* colorTypeName(di_edid_display_color_type value) {
    switch (value) {
    case DI_EDID_DISPLAY_COLOR_MONOCHROME: return "monochrome or grayscale";
    case DI_EDID_DISPLAY_COLOR_RGB: return "RGB color";
    case DI_EDID_DISPLAY_COLOR_NON_RGB: return "non-RGB color";
    default: return "undefined";
    }
}

// The descriptor slots as the bytes have them.
struct Slots {
    // Must span the whole block even when the input was shorter, because at() indexes it without a
    // check. Only present tells real bytes from filled-in zeros.
    std::span<const std::uint8_t> base;
    std::size_t present;

    const std::uint8_t* at(std::size_t slot) const {
        return &base[EdidByte::FirstDescriptor + slot * EdidDescriptorSize];
    }
    // The slot's end is compared, not its start. Descriptors begin at byte 54, so slot 0 needs 72
    // bytes and slot 3 needs 126.
    bool whole(std::size_t slot) const {
        return present >= EdidByte::FirstDescriptor + (slot + 1) * EdidDescriptorSize;
    }
    // A detailed timing starts with its pixel clock in two bytes; both zero marks a display
    // descriptor instead.
    bool isTiming(std::size_t slot) const { return at(slot)[0] != 0 || at(slot)[1] != 0; }
    // A timing has no tag, and -1 cannot collide with a tag byte of 0 to 255. An all-zero slot
    // gives tag 0.
    int tag(std::size_t slot) const { return isTiming(slot) ? -1 : at(slot)[3]; }
};

void decodeIdentity(const di_edid& edid, const DecodedFacts& facts, std::size_t present, EdidSection& identity) {
    if (present >= VendorEnd) {
        const di_edid_vendor_product* vp = di_edid_get_vendor_product(&edid);
        // The library's manufacturer field is three characters without a terminator, so the length
        // has to be passed.
        AddField(identity, "Manufacturer", std::string(vp->manufacturer, 3));
        AddField(identity, "Product code", std::to_string(vp->product));
        AddField(identity, "Serial number", std::to_string(vp->serial));
        // Zero means the library found no value, so week, year and model year each appear only
        // when set.
        if (vp->manufacture_week) AddField(identity, "Manufacture week", std::to_string(vp->manufacture_week));
        if (vp->manufacture_year) AddField(identity, "Manufacture year", std::to_string(vp->manufacture_year));
        if (vp->model_year) AddField(identity, "Model year", std::to_string(vp->model_year));
    }
    if (present >= VersionEnd) {
        AddField(identity, "EDID version", std::to_string(facts.version) + "." + std::to_string(facts.revision));
    }
}

void decodeBasic(const di_edid& edid, bool edid14, DecodedFacts& facts, EdidSection& basic) {
    if (const di_edid_video_input_digital* digital = di_edid_get_video_input_digital(&edid)) {
        AddField(basic, "Input", "digital");
        // Before EDID 1.4 the input byte does not carry color depth and interface, so neither is
        // shown for older revisions.
        if (edid14) {
            AddField(basic, "Bits per color",
                     digital->color_bit_depth ? std::to_string(digital->color_bit_depth) : "undefined");
            AddField(basic, "Interface", interfaceName(digital->interface));
        }
    } else {
        AddField(basic, "Input", "analog");
    }
    const di_edid_screen_size* screen = di_edid_get_screen_size(&edid);
    // Kept even when zero: imageSizeAgainstScreen skips its comparison if either side is 0.
    facts.screenWidthCm = screen->width_cm;
    facts.screenHeightCm = screen->height_cm;
    if (screen->width_cm || screen->height_cm) {
        AddField(basic, "Screen size",
                 std::to_string(screen->width_cm) + " cm x " + std::to_string(screen->height_cm) + " cm");
    } else if (screen->landscape_aspect_ratio > 0) {
        AddField(basic, "Aspect ratio", FormatNumbers("%.2f (landscape)", screen->landscape_aspect_ratio));
    } else if (screen->portait_aspect_ratio > 0) {
        AddField(basic, "Aspect ratio", FormatNumbers("%.2f (portrait)", screen->portait_aspect_ratio));
    } else {
        AddField(basic, "Screen size", "not given");
    }
    const float gamma = di_edid_get_basic_gamma(&edid);
    AddField(basic, "Gamma", gamma > 0 ? FormatNumbers("%.2f", gamma) : "given in an extension");
    const di_edid_dpms* dpms = di_edid_get_dpms(&edid);
    AddField(basic, "DPMS", ListOf({{dpms->standby, "standby"}, {dpms->suspend, "suspend"}, {dpms->off, "off"}}));
    if (const di_edid_color_encoding_formats* formats = di_edid_get_color_encoding_formats(&edid)) {
        AddField(basic, "Color formats",
                 ListOf({{formats->rgb444, "RGB 4:4:4"},
                         {formats->ycrcb444, "YCrCb 4:4:4"},
                         {formats->ycrcb422, "YCrCb 4:2:2"}}));
    } else {
        AddField(basic, "Color type", colorTypeName(di_edid_get_display_color_type(&edid)));
    }
    const di_edid_misc_features* misc = di_edid_get_misc_features(&edid);
    // One feature bit has two meanings: continuous frequency from EDID 1.4 on, default GTF before.
    // requiredDescriptors uses the result to demand a range limits descriptor from revisions other
    // than 1.3, which needs one regardless.
    facts.continuousFrequency = edid14 ? misc->continuous_freq : misc->default_gtf;
    AddField(basic, "sRGB default color space", YesNo(misc->srgb_is_primary));
    AddField(basic, edid14 ? "First detailed timing is native" : "First detailed timing is preferred",
             YesNo(edid14 ? misc->preferred_timing_is_native : misc->has_preferred_timing));
    AddField(basic, edid14 ? "Continuous frequency" : "Default GTF", YesNo(facts.continuousFrequency));
}

EdidSection decodeColor(const di_edid& edid) {
    const di_edid_chromaticity_coords* c = di_edid_get_chromaticity_coords(&edid);
    EdidSection color{"Chromaticity", 0, {}};
    auto point = [](float x, float y) { return FormatNumbers("%.4f", x) + ", " + FormatNumbers("%.4f", y); };
    AddField(color, "Red", point(c->red_x, c->red_y));
    AddField(color, "Green", point(c->green_x, c->green_y));
    AddField(color, "Blue", point(c->blue_x, c->blue_y));
    AddField(color, "White", point(c->white_x, c->white_y));
    return color;
}

// The library lists the used slots only: 01 01 and a first byte of 00 it
// skips. Each listed timing is matched to its slot to know whether the
// input holds its bytes.
void decodeStandard(const di_edid& edid, std::span<const std::uint8_t> base, std::size_t present, bool edid14,
                    EdidReport& report) {
    auto listed = di_edid_get_standard_timings(&edid);
    for (std::size_t slot = 0; slot < StandardCount && listed && *listed; ++slot) {
        const std::size_t at = StandardStart + slot * StandardSize;
        // This test has to skip exactly the slots the library skips, or every later timing is
        // paired with the wrong slot. With 01 01 in slot 0 and a timing in slot 1, the first
        // listed timing belongs to offset 40 and needs present >= 42.
        const bool unused = (base[at] == 0x01 && base[at + 1] == 0x01) || base[at] == 0x00;
        if (unused) continue;
        // Advances before the presence check, so a timing that is not shown still uses up its
        // slot.
        const di_edid_standard_timing& s = **listed++;
        if (present >= at + StandardSize && UsedStandardTiming(s)) report.timings.push_back(FromStandard(s, 0, edid14));
    }
}

void decodeDescriptors(const di_edid& edid, const Slots& slots, bool edid14, EdidReport& report, DecodedFacts& facts,
                       EdidSection& identity) {
    // Detailed timings: every slot with a clock, in order.
    auto dtd = di_edid_get_detailed_timing_defs(&edid);
    int number = 0;
    for (std::size_t slot = 0; slot < EdidDescriptorCount && dtd && *dtd; ++slot) {
        if (!slots.isTiming(slot)) continue;
        const di_edid_detailed_timing_def& d = **dtd++;
        // Counts detailed timings, not slots, and counts cut-off ones too: a timing, a name and a
        // timing in slots 0 to 2 give numbers 1 and 2.
        ++number;
        // Slot order matters here, since firstDetailedAgainstFirstVic takes the first entry of
        // kind Detailed in report.timings as the first detailed timing.
        if (slots.whole(slot)) report.timings.push_back(FromDetailed(d, 0, number));
    }
    // Display descriptors: the library leaves some out, in slot order.
    std::size_t cursor = 0;
    for (auto p = di_edid_get_display_descriptors(&edid); p && *p; ++p) {
        const di_edid_display_descriptor* d = *p;
        const int tag = di_edid_display_descriptor_get_tag(d);
        // Searches forward from the slot after the last match, so two descriptors with the same
        // tag pair with two different slots. For a timing, a dummy, a name and range limits, a
        // listed name (0xFC) matches slot 2 and the next search starts at slot 3.
        std::size_t slot = cursor;
        while (slot < EdidDescriptorCount && slots.tag(slot) != tag) ++slot;
        // No slot carries this tag any more. The descriptor is dropped and cursor stays put, so
        // the next one is still searched from the same place.
        if (slot >= EdidDescriptorCount) continue;
        cursor = slot + 1;
        const bool whole = slots.whole(slot);
        if (!whole) continue;
        switch (tag) {
        case DI_EDID_DISPLAY_DESCRIPTOR_PRODUCT_NAME:
            facts.hasName = true;
            AddField(identity, "Name", di_edid_display_descriptor_get_string(d));
            break;
        case DI_EDID_DISPLAY_DESCRIPTOR_PRODUCT_SERIAL:
            AddField(identity, "Serial text", di_edid_display_descriptor_get_string(d));
            break;
        case DI_EDID_DISPLAY_DESCRIPTOR_DATA_STRING:
            AddField(identity, "Text", di_edid_display_descriptor_get_string(d));
            break;
        case DI_EDID_DISPLAY_DESCRIPTOR_STD_TIMING_IDS:
            for (auto s = di_edid_display_descriptor_get_standard_timings(d); s && *s; ++s) {
                if (UsedStandardTiming(**s)) report.timings.push_back(FromStandard(**s, 0, edid14));
            }
            break;
        case DI_EDID_DISPLAY_DESCRIPTOR_ESTABLISHED_TIMINGS_III:
            for (auto e = di_edid_display_descriptor_get_established_timings_iii(d); e && *e; ++e) {
                report.timings.push_back(FromDmt(**e, TimingKind::Established, 0));
            }
            break;
        // Range limits are read from the bytes by decodeRangeLimits; kinds with no decoder are
        // listed by nameUndecodedDescriptors.
        default:
            break;
        }
    }
}

// Range limits come from the bytes in every form (see the range limits
// file); the first descriptor is the one sources use.
std::optional<EdidSection> decodeRangeLimits(const Slots& slots, DecodedFacts& facts) {
    for (std::size_t slot = 0; slot < EdidDescriptorCount; ++slot) {
        if (!slots.whole(slot) || slots.tag(slot) != RangeLimitsTag) continue;
        // Kept apart from range: requiredDescriptors asks only whether the descriptor exists,
        // while timingsWithinRangeLimits needs its values.
        facts.hasRangeLimitsDescriptor = true;
        EdidSection section{"Range limits", 0, {}};
        facts.range = RangeLimitsFromDescriptor(slots.at(slot), section);
        return section;
    }
    return std::nullopt;
}

// Expects a real tag byte. A timing's -1 would pass the <= 0x0F test and be named
// manufacturer-specific, so the caller's switch handles it first.
std::string descriptorName(int tag) {
    switch (tag) {
    case 0xFB: return "color point data";
    case 0xF9: return "color management data";
    case 0xF8: return "CVT 3-byte timing codes";
    default: return tag <= 0x0F ? "manufacturer-specific, tag " + HexByte(static_cast<unsigned>(tag))
                                : "unknown tag " + HexByte(static_cast<unsigned>(tag));
    }
}

// The descriptors the report shows nothing of: cut off by the input's end,
// or of a kind it does not decode.
void nameUndecodedDescriptors(const Slots& slots, EdidReport& report) {
    for (std::size_t slot = 0; slot < EdidDescriptorCount; ++slot) {
        const std::size_t start = EdidByte::FirstDescriptor + slot * EdidDescriptorSize;
        const std::string name = "block 0: descriptor " + std::to_string(slot + 1);
        if (!slots.whole(slot)) {
            // Only the slot the input ends inside is reported. With 80 bytes present, slot 1
            // starts at 72 and is listed as descriptor 2, cut off after 8 bytes; slots 2 and 3
            // begin past the end and go unmentioned.
            if (slots.present > start) {
                report.notDecoded.push_back(name + ", cut off after " + std::to_string(slots.present - start) +
                                            " of its 18 bytes");
            }
            continue;
        }
        const std::uint8_t* d = slots.at(slot);
        // Without this an empty slot would be listed as manufacturer-specific, because its tag
        // reads as 0.
        if (std::all_of(d, d + EdidDescriptorSize, [](std::uint8_t b) { return b == 0; })) continue;  // empty
        // These cases mirror what decodeDescriptors and decodeRangeLimits handle. A kind newly
        // decoded there needs a case here too, or it is shown and also listed as not decoded.
        switch (slots.tag(slot)) {
        case -1:    // a detailed timing
        case 0xFF:  // serial text
        case 0xFE:  // text
        case 0xFD:  // range limits
        case 0xFC:  // name
        case 0xFA:  // standard timings
        case 0xF7:  // established timings III
        case 0x10:  // dummy, holding nothing
            break;
        default: report.notDecoded.push_back(name + " (" + descriptorName(slots.tag(slot)) + ")");
        }
    }
}

}  // namespace

void DecodeBase(const di_edid& edid, std::span<const std::uint8_t> base, std::size_t present, EdidReport& report,
                DecodedFacts& facts) {
    // Has to run first: edid14 and the version field in decodeIdentity both read these facts.
    if (present >= VersionEnd) {
        facts.version = di_edid_get_version(&edid);
        facts.revision = di_edid_get_revision(&edid);
    }
    // True for 1.4 and for any higher major version, false for 1.3. It decides how several bits
    // and the standard timings are read.
    const bool edid14 = facts.version > 1 || (facts.version == 1 && facts.revision >= 4);
    const Slots slots{base, present};
    // The slots are consecutive, so a whole last slot means all of them are whole. When false,
    // requiredDescriptors reports nothing.
    facts.descriptorsWhole = slots.whole(EdidDescriptorCount - 1);

    EdidSection identity{"Vendor & product", 0, {}};
    decodeIdentity(edid, facts, present, identity);
    EdidSection basic{"Basic display parameters", 0, {}};
    if (present >= BasicEnd) decodeBasic(edid, edid14, facts, basic);

    if (present >= EstablishedEnd) DecodeEstablished(*di_edid_get_established_timings_i_ii(&edid), report);
    decodeStandard(edid, base, present, edid14, report);
    decodeDescriptors(edid, slots, edid14, report, facts, identity);
    std::optional<EdidSection> range = decodeRangeLimits(slots, facts);
    nameUndecodedDescriptors(slots, report);

    // Added only now because decodeDescriptors still puts the name, serial text and other text
    // into identity. The pushes below fix the section order, and sections left without fields are
    // dropped.
    if (!identity.fields.empty()) report.sections.push_back(std::move(identity));
    if (!basic.fields.empty()) report.sections.push_back(std::move(basic));
    if (present >= ColorEnd) report.sections.push_back(decodeColor(edid));
    if (range) report.sections.push_back(std::move(*range));
}

}  // namespace cv1::edid::report_parts
