#include "edid/edid_editor.h"

#include <algorithm>
#include <limits>

#include "converter/model_description.h"
#include "edid/edid_files.h"
#include "edid/edid_templates.h"
#include "edid/edid_text.h"

namespace cv1::edid {

namespace {

// Refresh parses into a work image of eight blocks.
constexpr std::size_t RefreshWorkImageSize = 1024;
constexpr std::int32_t DetailedTimingMaxActive = 4095;

// The length an image gives itself: block 0 and the extension blocks byte
// 126 announces.
std::size_t AnnouncedLength(std::span<const std::uint8_t> image) {
    return (std::size_t{image[EdidByte::ExtensionCount]} + 1) * EdidBlockSize;
}

bool HasDisplayIdBlock(std::span<const std::uint8_t> image) {
    return image[EdidByte::ExtensionTag] == DisplayIdExtensionTag && image[EdidByte::ExtensionCount] == 1;
}

void PlaceDisplayIdTemplate(std::span<std::uint8_t> image) {
    std::copy(DisplayIdTemplate.begin(), DisplayIdTemplate.end(), image.begin() + EdidBlockSize);
}

std::int32_t Doubled(std::int32_t value) {
    const std::int64_t doubled = std::int64_t{value} * 2;
    if (doubled > std::numeric_limits<std::int32_t>::max() || doubled < std::numeric_limits<std::int32_t>::min()) {
        throw EditorRefusal("DIV cannot double the horizontal timing: " + std::to_string(value) +
                            " doubled is too large. Type smaller values first.");
    }
    return static_cast<std::int32_t>(doubled);
}

// The core's refusals of a typed timing, for the operator's message box.
template <typename Work>
auto RefusingBadTiming(Work work) {
    try {
        return work();
    } catch (const std::invalid_argument& error) {
        throw EditorRefusal(std::string("The typed timing cannot be put into an EDID: ") + error.what() + ".");
    }
}

}  // namespace

void ShowTextInEditor(EdidEditorView& view, std::span<const std::uint8_t> bytes) {
    view.text = ShowEdidText(bytes, view.hexPrefix);
}

void ShowEdidInEditor(EdidEditorView& view, EdidFields& shared, std::span<const std::uint8_t> image) {
    shared = DecodeEdidFields(image);
    view.fields = ShowEdidFields(shared);
}

bool OpenWorkingEdid(EdidEditorView& view, EdidWorkState& work, Model model) {
    const std::size_t n = AnnouncedLength(work.EdidImage);
    if (n > work.EdidImage.size()) return false;
    ShowTextInEditor(view, std::span(work.EdidImage).first(n));
    ShowEdidInEditor(view, work.Fields, work.EdidImage);
    // The working EDID of a converter whose input carries its outputs side
    // by side is already widened: the DIV box shows that.
    view.div = Describe(model).edidTiming.sideBySideOutputs > 1;
    std::copy_n(work.EdidImage.begin(), n, work.EdidSnapshot.begin());
    return true;
}

void ImportIntoEditor(EdidEditorView& view, EdidWorkState& work, std::span<const std::uint8_t> fileBytes,
                      std::string_view fileName) {
    const std::vector<std::uint8_t> bytes = ImportEdidBytes(fileBytes, fileName);
    // Fields are decoded from the imported bytes with zeros after them, while
    // the shared buffers keep whatever lay beyond the imported bytes.
    const EdidBuffer imported = EdidWorkImage(bytes);
    std::copy(bytes.begin(), bytes.end(), work.EdidImage.begin());
    std::copy(bytes.begin(), bytes.end(), work.EdidSnapshot.begin());
    ShowTextInEditor(view, bytes);
    ShowEdidInEditor(view, work.Fields, imported);
    view.div = false;
}

void RefreshEditor(EdidEditorView& view, EdidFields& shared, std::ostream& diagnostics) {
    const std::vector<std::uint8_t> parsed = ParseEdidText(view.text);
    if (parsed.empty()) {
        throw EditorRefusal("The text box holds no EDID to refresh. Import an EDID or press Advanced first.");
    }
    if (parsed.size() > RefreshWorkImageSize) {
        throw EditorRefusal("The text box holds " + std::to_string(parsed.size()) + " bytes; Refresh works on at most " +
                            std::to_string(RefreshWorkImageSize) + ". Remove the bytes after the EDID.");
    }
    // Bytes the text leaves out are zero, so short texts still encode whole blocks.
    std::vector<std::uint8_t> image(RefreshWorkImageSize, 0);
    std::copy(parsed.begin(), parsed.end(), image.begin());

    EdidFields fields = RefusingBadTiming([&] { return ReadEdidFields(view.fields, shared.ExtensionTag, diagnostics); });
    if ((fields.ExtensionTag == DisplayIdExtensionTag && image[EdidByte::ExtensionTag] != DisplayIdExtensionTag) ||
        fields.PixelClock >= DisplayIdPixelClockFrom) {
        fields.ExtensionTag = DisplayIdExtensionTag;
        PlaceDisplayIdTemplate(image);
    }
    RefusingBadTiming([&] {
        EncodeEdidFields(image, fields, diagnostics);
        return 0;
    });

    shared = fields;
    view.fields = ShowEdidFields(fields);
    ShowTextInEditor(view, std::span(image).first(parsed.size()));
}

void ReformatEditorText(EdidEditorView& view) {
    // Every byte of the text is shown again, however many blocks it holds.
    ShowTextInEditor(view, ParseEdidText(view.text));
}

void ApplyDiv(EdidEditorView& view, EdidWorkState& work, bool checked, std::ostream& diagnostics) {
    EdidBuffer image = work.EdidImage;
    if (checked) {
        EdidFields doubled = RefusingBadTiming([&] { return ReadEdidFields(view.fields, 0, diagnostics); });
        doubled.HActive = Doubled(doubled.HActive);
        doubled.HBlank = Doubled(doubled.HBlank);
        doubled.HFront = Doubled(doubled.HFront);
        doubled.HSync = Doubled(doubled.HSync);
        // A doubled timing that leaves the detailed timing descriptor goes
        // into a fresh DisplayID block on the snapshot; encoding it over a
        // CTA-861 block would leave that block's data under a DisplayID tag.
        const bool leavesDetailedTiming =
            doubled.HActive > DetailedTimingMaxActive || (TimingNeedsDisplayId(doubled) && !HasDisplayIdBlock(image));
        if (leavesDetailedTiming) {
            image = work.EdidSnapshot;
            PlaceDisplayIdTemplate(image);
        }
        RefusingBadTiming([&] {
            EncodeEdidFields(image, doubled, diagnostics);
            return 0;
        });
    } else {
        image = work.EdidSnapshot;
    }

    work.EdidImage = image;
    // An image may announce more blocks than the buffer holds; what it holds is shown.
    const std::size_t n = std::min(AnnouncedLength(image), image.size());
    ShowTextInEditor(view, std::span(image).first(n));
    ShowEdidInEditor(view, work.Fields, image);
}

}  // namespace cv1::edid
