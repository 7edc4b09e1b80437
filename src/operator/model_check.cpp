#include "operator/model_check.h"

namespace cv1 {

std::optional<ModelMismatch> FindModelMismatch(std::optional<Model> reported, Model chosen) {
    if (!reported || *reported == chosen) return std::nullopt;
    return ModelMismatch{*reported, chosen};
}

}  // namespace cv1
