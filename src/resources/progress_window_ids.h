#pragma once

namespace cv1::resources {

// Controls of the progress window (resource 130).
namespace ProgressWindowId {
enum : int {
    Ok = 1,       // hidden default button: hides the window (Enter)
    Cancel = 2,   // hidden: hides the window (Esc)
    Bar = 1016,   // shown only
    Text = 1017,  // shown only
};
}  // namespace ProgressWindowId

}  // namespace cv1::resources
