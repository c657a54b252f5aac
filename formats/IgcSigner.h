#pragma once
// The security record of the signed IGC files: an RSA signature (PKCS #1 v1.5,
// block type 1) over the bare 20-byte SHA-1 digest of the signed text, made
// with the program's 512-bit key or with a key file named in the settings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// Settings keys: the key file ("" = the built-in key) and its passphrase.
inline constexpr std::string_view kIgcKeyFileSetting = "IgcKeyFile";
inline constexpr std::string_view kIgcKeyPassphraseSetting = "IgcKeyPassphrase";
// The passphrase of the built-in key; also the default of "IgcKeyPassphrase".
inline constexpr std::string_view kDefaultIgcKeyPassphrase = "kXvR7q2M";
// Names of the built-in key pair among the embedded resources. The public key
// is what a file validator needs.
inline constexpr std::string_view kIgcPrivateKeyResource = "igc-signing-key.pem";
inline constexpr std::string_view kIgcPublicKeyResource = "igc-signing-key.pub.pem";

// A private key as PEM text (PKCS #8, normally encrypted) and its passphrase.
struct IgcSigningKey {
  std::string pemText;
  std::string passphrase;
};

// The program's own key with kDefaultIgcKeyPassphrase.
IgcSigningKey DefaultIgcSigningKey();

// Reads a key file and checks that the passphrase opens it. Throws FileError
// (never showing the passphrase) when the file cannot be read, is not an RSA
// private key or the passphrase is wrong.
IgcSigningKey LoadIgcSigningKey(const std::string& keyFilePath, const std::string& passphrase);

// Throws FileError when the key cannot be opened with its passphrase or is not
// an RSA key of at least 512 bits.
void CheckIgcSigningKey(const IgcSigningKey& key);

// SHA-1 of text, then the RSA private-key operation on the PKCS #1 type-1
// block that holds the bare digest. The result is as long as the key's modulus
// (64 bytes for a 512-bit key), most significant byte first. Throws FileError.
std::vector<std::uint8_t> SignIgcText(std::string_view text, const IgcSigningKey& key);

// The G records of a signature: its bytes as upper-case hexadecimal, least
// significant byte first, cut into lines "G" + 32 characters, each ended by
// CR LF (four lines for a 512-bit key).
std::string IgcSecurityRecords(const std::vector<std::uint8_t>& signature);

}  // namespace sky
