#pragma once
// The file name proposed by every save dialog: prefix + "-" + "YYYYMMDD-HHNN".
#include <string>

#include "data/DateTime.h"

namespace sky::app {

// "FL" (flights) takes the flight's start time, every other prefix `now`.
// No extension: the save dialog adds its default one.
std::string DefaultFileName(const std::string& prefix, const DateTime& flightStart,
                            const DateTime& now);

}  // namespace sky::app
