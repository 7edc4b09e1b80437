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

std::optional<Advice> EdidModelReason(const StateCells& cells) {
    const auto mismatch = EdidModelMismatch(cells);
    if (!mismatch) return std::nullopt;
    return Advice{std::string("The converter reports itself as a ") + modelName(mismatch->reported) +
                      ", which does not take an EDID written " + wayOf(mismatch->chosen) + "; write it " +
                      wayOf(mismatch->reported),
                  {NextStep::WriteTheReportedModelsWay, mismatch->reported}};
}

std::optional<Advice> EdidUnreachableReason(ConverterBus& bus, const StateCells& cells) {
    if (!bus.bridgePresent()) {
        const std::string problem = bus.bridge().loadProblem();
        if (problem.empty()) return Advice{"No bridge answers; check that the USB-I2C bridge is plugged in.", {}};
        return Advice{"No bridge answers: " + problem + ". cv1 doctor checks the bridge step by step.", {}};
    }
    if (cells.ConverterConnected.load() == 0)
        return Advice{"No converter is connected behind the bridge", NextStep::ConnectConverter};
    return std::nullopt;
}

}  // namespace cv1::transfer
