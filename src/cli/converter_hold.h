#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "converter/converter_session.h"

namespace cv1::cli {

// cv1's work asks the converter's arbiter as the window's does, and keeps the
// hold until it has ended. Within one command nothing else holds the
// converter, so a refusal is a fault of the program, not the operator's.
inline ConverterHold holdConverter(ConverterSession& session, ConverterWork work, const std::string& what) {
    ConverterGrant grant = session.arbiter().tryBegin(work, what);
    if (!grant) throw std::logic_error(grant.refusal);
    return std::move(*grant.hold);
}

}  // namespace cv1::cli
