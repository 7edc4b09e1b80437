#pragma once

#include <wx/window.h>

#include "gui/wx_operator.h"
#include "operator/operator.h"

namespace cv1::gui {

// While it lives, the boxes and choosers `op` shows belong to `window`, so
// they come up over the window whose button was pressed; afterwards they
// belong where they did before. Operators that show no windows are left alone.
class MessageOwnerScope {
public:
    MessageOwnerScope(Operator& op, wxWindow* window) : target_(dynamic_cast<WxOperator*>(&op)) {
        if (target_ == nullptr) return;
        previous_ = target_->owner();
        target_->setOwner(window);
    }
    ~MessageOwnerScope() {
        if (target_ != nullptr) target_->setOwner(previous_);
    }
    MessageOwnerScope(const MessageOwnerScope&) = delete;
    MessageOwnerScope& operator=(const MessageOwnerScope&) = delete;

private:
    WxOperator* target_;
    wxWindow* previous_ = nullptr;
};

}  // namespace cv1::gui
