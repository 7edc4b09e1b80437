#pragma once

// What the window tells the operator to do where the work says only what
// happened: the window's own buttons, indicator and MODEL box, where cv1 has
// commands and options.

#include <string>

#include "edid/edid_build.h"
#include "operator/model_check.h"
#include "operator/operator.h"
#include "records/record_store.h"
#include "vocabulary/device_result.h"

namespace cv1::gui {

// `result` as the window shows it: its text, then the next step it names in
// the window's buttons.
DeviceResult Worded(DeviceResult result);

// A message the work tells while it runs, as the window shows it.
Message Worded(Message message);

// Why an EDID build is refused, with the change in the "EDID build"
// window's boxes.
std::string Worded(const edid::BuildRefusal& refusal);

// Why records cannot be kept, with CV1_RECORDS, which names the window's
// records target, where another target is the way on.
std::string Worded(const records::RecordStoreError& error);

// The question before an update where MODEL is not the model the converter
// reports: the update goes on only on a yes.
std::string UpdateModelQuestion(const ModelMismatch& mismatch);

// The question before an EDID write the way of a model the converter does
// not report.
std::string EdidModelQuestion(const ModelMismatch& mismatch);

}  // namespace cv1::gui
