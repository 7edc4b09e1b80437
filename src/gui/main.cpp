// ZorvanC_V1: the converter service tool's window program.

#include "gui/app.h"

wxIMPLEMENT_APP(cv1::gui::CZorvanCV1App);
