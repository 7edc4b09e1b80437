#include "operator/model_check.h"

namespace cv1 {

std::optional<ModelMismatch> FindModelMismatch(std::optional<Model> reported, Model chosen) {
    if (!reported || *reported == chosen) return std::nullopt;
    return ModelMismatch{*reported, chosen};
}

std::string ModelMismatchQuestion(const ModelMismatch& mismatch, std::string_view consequence,
                                  std::string_view action) {
    return std::string("The converter's firmware version says it is a ") + modelName(mismatch.reported) +
           ", but MODEL is set to " + modelName(mismatch.chosen) + ". " + std::string(consequence) + " " +
           std::string(action) + " all the same?";
}

std::string ModelMismatchRefusal(const ModelMismatch& mismatch, std::string_view word, std::string_view asked,
                                 std::string_view forcedAction) {
    return std::string("the converter reports itself as ") + modelName(mismatch.reported) + ", but --model " +
           std::string(word) + " asks for " + std::string(asked) + "; nothing was sent (add --force to " +
           std::string(forcedAction) + " all the same)";
}

}  // namespace cv1
