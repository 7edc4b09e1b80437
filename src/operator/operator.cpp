#include "operator/operator.h"

namespace cv1 {

std::string ProgressText(const std::string& text, std::int32_t percent) {
    return text + " " + std::to_string(percent) + "%";
}

}  // namespace cv1
