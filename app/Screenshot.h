#pragma once
// Pictures of the main window for checking its look.
#include <QString>

namespace sky::app {

class TSMain;

// Saves a grab of the window with each tab selected: target "x.png" gives
// x-1-Flights.png ... x-8-AirSpaces.png, x.png of the first tab, x-busy.png
// with the log and progress controls in use and x-options.png of the options
// dialog. Meant for a program that quits right after.
// Returns false when a file could not be written.
bool SaveTabScreenshots(TSMain& window, const QString& target);

}  // namespace sky::app
