/*
 * Builds a save dialog's proposed name; only the exact prefix "FL" takes the flight's start time.
 */
#include "app/DefaultFileName.h"

namespace sky::app {

std::string DefaultFileName(const std::string& prefix, const DateTime& flightStart,
                            const DateTime& now) {
  const DateTime& when = prefix == "FL" ? flightStart : now;
  return prefix + "-" + when.Format("yyyymmdd-hhnn");
}

}  // namespace sky::app
