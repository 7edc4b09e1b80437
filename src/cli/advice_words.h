#pragma once

// What cv1 tells the operator to do where the work says only what happened:
// cv1's own commands and options, where the window has its buttons, its
// indicator and its MODEL box.

#include <string>

#include "converter/converter_session.h"
#include "edid/edid_build.h"
#include "firmware/update_preparation.h"
#include "operator/model_check.h"
#include "operator/operator.h"
#include "records/record_store.h"
#include "vocabulary/device_result.h"

namespace cv1::cli {

// `result` as cv1 reports it: its text, then the next step it names in cv1's
// commands.
DeviceResult Worded(DeviceResult result);

// A message the work tells while it runs, as cv1 writes it.
Message Worded(Message message);

// Why an update is refused, in cv1's options where the model chosen is what
// has to change (--model, --force).
std::string RefusalWords(const firmware::UpdateRefused& refusal);

// Why an EDID write the way of a model the converter does not report is
// refused: --model names what has to change, --force goes on all the same.
std::string EdidModelRefusal(const ModelMismatch& mismatch);

// Why an EDID build is refused, with the change in cv1's options.
std::string Worded(const edid::BuildRefusal& refusal);

// Why records cannot be kept, with --records and --no-records where another
// records target is the way on.
std::string Worded(const records::RecordStoreError& error);

// What cv1 says where no bridge answers: a bridge that is there all the same
// is worth `cv1 doctor`'s steps.
NoBridgeError Worded(const NoBridgeError& error);

}  // namespace cv1::cli
