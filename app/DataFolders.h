#pragma once
// The data folder tree where every tab keeps its files. The root is
// KestrixPath + "/Kestrix/", or the home folder's "Documents/Kestrix/" when
// KestrixPath is empty.
#include <string>

namespace sky::app {

struct DataFolders {
  std::string Root;
  // The home folder's "Documents" when the root is the default one: made when
  // missing (the home folder itself always exists); empty otherwise.
  std::string DocumentsDir;
  std::string AirSpacesDir;
  std::string MapsDir;
  std::string HelpsDir;
  std::string SoundsDir;
  std::string WaypointsDir;
  std::string RoutesDir;
  std::string FlightsDir;
  std::string ConfigurationsDir;
  std::string RasterMapsDir;
  std::string PackagesDir;
  std::string TmpPackDir;  // work folder of the configuration packages; not created here
  std::string VersionsFile;
};

// Computes every path from the folder location setting and the home folder.
DataFolders ComputeDataFolders(const std::string& kestrixPath, const std::string& home);

// Creates the root and then the ten data folders (not tmppack), each one
// level only and only when missing; a creation that fails is ignored (so a
// KestrixPath whose folder does not exist gets nothing).
void CreateDataFolders(const DataFolders& folders);

// The user's home folder ($HOME, else the password database entry).
std::string HomeFolder();

}  // namespace sky::app
