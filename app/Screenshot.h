#pragma once
// Pictures of the main window for checking its look.
#include <QString>

namespace sky::app {

class TSMain;

// Saves a grab of the window with each tab selected: target "x.png" gives
// x-1-Flights.png ... x-8-AirSpaces.png, and x.png of the first tab.
// Returns false when a file could not be written.
bool SaveTabScreenshots(TSMain& window, const QString& target);

}  // namespace sky::app
