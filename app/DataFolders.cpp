/*
 * Derives every data folder path from the folder setting and the home folder, creates the missing
 * folders one level at a time, and finds the home folder from the environment or the password
 * database.
 */
#include "app/DataFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace sky::app {

DataFolders ComputeDataFolders(const std::string& kestrixPath, const std::string& home) {
  DataFolders f;
  // Only the default root sets DocumentsDir, so CreateDataFolders creates Documents before Root
  // only in that case. For example, home "/home/a" gives the root "/home/a/Documents/Kestrix/".
  if (kestrixPath.empty()) {
    f.DocumentsDir = home + "/Documents";
    f.Root = home + "/Documents/Kestrix/";
  } else {
    f.Root = kestrixPath + "/Kestrix/";
  }
  f.AirSpacesDir = f.Root + "/AirSpaces/";
  f.MapsDir = f.Root + "/Maps/";
  f.HelpsDir = f.Root + "/Helps/";
  f.SoundsDir = f.Root + "/Sounds/";
  f.WaypointsDir = f.Root + "/Waypoints/";
  f.RoutesDir = f.Root + "/Routes/";
  f.FlightsDir = f.Root + "/Flights/";
  f.ConfigurationsDir = f.Root + "/Configurations/";
  f.RasterMapsDir = f.Root + "/RasterMaps/";
  f.PackagesDir = f.Root + "/Packages/";
  f.TmpPackDir = f.Root + "/tmppack/";
  f.VersionsFile = f.Root + "/kestrix.inf";
  return f;
}

namespace {

void MakeFolderIfMissing(const std::string& path) {
  struct stat st {};
  // Any existing entry at the path, file or folder, counts as present and is left alone.
  if (::stat(path.c_str(), &st) == 0) return;
  ::mkdir(path.c_str(), 0777);  // one level; a missing parent simply fails
}

}  // namespace

void CreateDataFolders(const DataFolders& f) {
  if (!f.DocumentsDir.empty()) MakeFolderIfMissing(f.DocumentsDir);
  MakeFolderIfMissing(f.Root);
  // These are made after Root because mkdir creates a single level; TmpPackDir and VersionsFile
  // are not in this list.
  for (const std::string* dir :
       {&f.AirSpacesDir, &f.MapsDir, &f.HelpsDir, &f.SoundsDir, &f.WaypointsDir, &f.RoutesDir,
        &f.FlightsDir, &f.ConfigurationsDir, &f.RasterMapsDir, &f.PackagesDir}) {
    MakeFolderIfMissing(*dir);
  }
}

std::string HomeFolder() {
  // An unset or empty HOME falls back to the password database, and "/" is the last resort.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return "/";
}

}  // namespace sky::app
