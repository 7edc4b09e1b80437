#include "sink_monitors.h"

#include <stdexcept>

#include "default_monitors.h"
#include "edid/edid_files.h"
#include "platform/utf8_path.h"

namespace cv1::sim {

SinkMonitors LoadSinkMonitors(const EdidSimOptions& options) {
    SinkMonitors sinks;
    for (std::size_t output = 0; output < sinks.size(); ++output) {
        if (options.noSink[output]) continue;
        if (!options.sinkFiles[output]) {
            sinks[output] = DefaultMonitorEdid(output);
            continue;
        }
        const std::string& name = *options.sinkFiles[output];
        try {
            sinks[output] = edid::ImportEdidFile(platform::pathFromUtf8(name));
        } catch (const edid::EdidFileError& error) {
            throw std::runtime_error("simulator sink" + std::to_string(output + 1) + " file " + name + ": " +
                                     error.detail());
        }
        if (sinks[output]->empty())
            throw std::runtime_error("simulator sink" + std::to_string(output + 1) + " file " + name +
                                     " holds no EDID bytes");
    }
    return sinks;
}

}  // namespace cv1::sim
