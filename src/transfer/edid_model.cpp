#include "transfer/edid_model.h"

namespace cv1::transfer {

namespace {

std::string wayOf(Model model) { return std::string("the ") + modelName(model) + " way"; }

}  // namespace

Model ReadBackModel(const StateCells& cells) {
    return cells.ReportedModel.load().value_or(cells.ModelFlag.load());
}

std::optional<ModelMismatch> EdidModelMismatch(const StateCells& cells) {
    return FindModelMismatch(cells.ReportedModel.load(), cells.ModelFlag.load());
}

std::string EdidModelQuestion(const ModelMismatch& mismatch) {
    return ModelMismatchQuestion(mismatch,
                                 std::string("A converter takes an EDID only its own model's way: written ") +
                                     wayOf(mismatch.chosen) + ", this one keeps the EDID it has.",
                                 "Write the EDID " + wayOf(mismatch.chosen));
}

std::string EdidModelRefusal(const ModelMismatch& mismatch, std::string_view word) {
    return ModelMismatchRefusal(mismatch, word, std::string("the ") + modelName(mismatch.chosen) + "'s EDID write",
                                "write it that way");
}

std::string EdidModelReason(const StateCells& cells) {
    const auto mismatch = EdidModelMismatch(cells);
    if (!mismatch) return {};
    return std::string("The converter reports itself as a ") + modelName(mismatch->reported) +
           ", which does not take an EDID written " + wayOf(mismatch->chosen) + "; write it " +
           wayOf(mismatch->reported) + " (MODEL " + modelName(mismatch->reported) + "; cv1 without --model).";
}

std::string EdidUnreachableReason(ConverterBus& bus, const StateCells& cells) {
    if (!bus.bridgePresent()) {
        const std::string problem = bus.bridge().loadProblem();
        if (problem.empty()) return "No bridge answers; check that the USB-I2C bridge is plugged in.";
        return "No bridge answers: " + problem + ". cv1 doctor checks the bridge step by step.";
    }
    if (cells.ConverterConnected.load() == 0)
        return "No converter is connected behind the bridge; check its power and cable, and wait for \"Connected "
               "2\".";
    return {};
}

}  // namespace cv1::transfer
