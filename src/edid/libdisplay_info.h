#pragma once

// libdisplay-info's headers are plain C without extern "C" guards, so every
// C++ file includes them through this one.

extern "C" {
#include <libdisplay-info/cta.h>
#include <libdisplay-info/cvt.h>
#include <libdisplay-info/displayid.h>
#include <libdisplay-info/dmt.h>
#include <libdisplay-info/edid.h>
#include <libdisplay-info/gtf.h>
#include <libdisplay-info/info.h>
}
