/*
 * Saves the configuration image with a trailing MD5 digest and checks that digest again on load.
 * Saving and parsing both go through ImageDigest, so the two directions compute the digest the
 * same way.
 */
#include "formats/ConfigFile.h"

#include <openssl/evp.h>

#include <string_view>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/MemoryMap.h"
#include "data/UpperHex.h"

namespace sky {
namespace {

constexpr std::size_t kDigestSize = 16;

// MD5 of the image's upper-case hexadecimal text, as 16 raw bytes.
std::string ImageDigest(std::string_view image) {
  // The digest covers the upper-case hex text, not the raw bytes, so an MD5 taken over the raw
  // image would not match.
  const std::string hex = UpperHex(image);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // The size is checked as well, so only a 16-byte digest is ever appended or compared.
  if (EVP_Digest(hex.data(), hex.size(), digest, &size, EVP_md5(), nullptr) != 1 ||
      size != kDigestSize)
    throw FileError("MD5 digest unavailable");
  return std::string(reinterpret_cast<const char*>(digest), size);
}

}  // namespace

std::string ConfigFileBytes(const MemoryStream& image) {
  return image.Bytes() + ImageDigest(image.Bytes());
}

void SaveConfigFile(const std::string& path, const MemoryStream& image) {
  WriteFileAtomic(path, ConfigFileBytes(image));
}

std::string ParseConfigFile(const std::string& fileBytes) {
  // Fewer than 16 bytes cannot even hold the digest.
  if (fileBytes.size() < kDigestSize) throw FileError(ConfigFileCorrupted);
  const std::string_view image(fileBytes.data(), fileBytes.size() - kDigestSize);
  const std::string_view stored(fileBytes.data() + image.size(), kDigestSize);
  if (ImageDigest(image) != stored) throw FileError(ConfigFileCorrupted);
  // A file can pass the digest check and still be refused here for being shorter than
  // ConfigParamEnd.
  if (image.size() < ConfigParamEnd) throw FileError(ConfigFileCorrupted);
  return std::string(image);
}

std::string LoadConfigFile(const std::string& path) { return ParseConfigFile(ReadWholeFile(path)); }

}  // namespace sky
