/*
 * Runs the mend and tells its outcome: nothing to mend, the changes made, or the failures left, in
 * which case it throws CommandExit instead of returning.
 */
#include "cli/edid_mend_output.h"

#include <iostream>

#include "cli/command_exit.h"

namespace cv1::cli {

using namespace cv1::edid;

MendedEdid mendedOrRefused(std::span<const std::uint8_t> bytes, std::ostream& out) {
    MendedEdid mended = MendEdid(bytes);
    if (mended.steps.empty() && mended.sound()) out << "The EDID passes its check; nothing to mend.\n";
    // The steps are listed before soundness is tested, so a mend that falls short still shows the
    // changes it tried.
    for (const MendStep& step : mended.steps) {
        out << "Mend: " << step.what << '\n';
        for (const ByteChange& change : step.bytes) out << "  " << ByteChangeText(change) << '\n';
    }
    if (!mended.sound()) {
        std::cerr << "cv1: the EDID could not be mended; nothing was written. What is left:\n";
        for (const EdidFinding& f : mended.remaining) {
            // A negative block number marks a finding about the EDID as a whole, so no number is
            // printed for it.
            std::cerr << "  failure, " << (f.block < 0 ? std::string("EDID") : "block " + std::to_string(f.block))
                      << ": " << f.text << '\n';
        }
        throw CommandExit(ExitDeviceProblem);
    }
    if (!mended.steps.empty()) out << mended.changedBytes() << " bytes changed; the EDID now passes its check.\n";
    return mended;
}

}  // namespace cv1::cli
