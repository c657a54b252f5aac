/*
 * Opens PEM RSA private keys with OpenSSL and builds IGC G records from them. OpenPrivateKey is
 * the shared step: it bounds the text size, decrypts the key with the passphrase through
 * PassphraseCallback, and checks the key type and size. LoadIgcSigningKey and CheckIgcSigningKey
 * call it only to validate, while SignIgcText opens the key again for each signature. SignIgcText
 * hashes with SHA-1 and signs with PKCS #1 v1.5 padding; IgcSecurityRecords turns the signature
 * into hex lines.
 */
#include "formats/IgcSigner.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstring>
#include <memory>

#include "data/EmbeddedResources.h"
#include "data/Errors.h"
#include "data/FileIO.h"

namespace sky {
namespace {

constexpr int kMinimumKeyBits = 512;
// A PEM private key is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaximumKeyTextSize = 64 * 1024;
// 32 hex characters hold 16 bytes, so a 64-byte signature makes four records.
constexpr std::size_t kHexPerRecord = 32;

// With these deleters the OpenSSL objects are freed on every throw path.
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Hands the passphrase to the PEM reader exactly as it stands (an empty one
// included), without relying on NUL termination.
int PassphraseCallback(char* buf, int size, int /*rwflag*/, void* user) {
  const auto* pass = static_cast<const std::string*>(user);
  // A passphrase longer than OpenSSL's buffer fails the read instead of being cut short.
  if (pass->size() > static_cast<std::size_t>(size)) return -1;
  std::memcpy(buf, pass->data(), pass->size());
  return static_cast<int>(pass->size());
}

// The error texts name the problem but never the passphrase.
PkeyPtr OpenPrivateKey(const IgcSigningKey& key) {
  // This bound also keeps the size well inside the int cast on the next line.
  if (key.pemText.size() > kMaximumKeyTextSize)
    throw FileError("The IGC signing key is not a PEM private key: the text is too long.");
  std::unique_ptr<BIO, BioFree> bio(
      BIO_new_mem_buf(key.pemText.data(), static_cast<int>(key.pemText.size())));
  if (!bio) throw FileError("The IGC signing key cannot be opened: out of memory.");
  // The copy can be wiped after use, because key.passphrase is const.
  std::string pass = key.passphrase;
  PkeyPtr pkey(PEM_read_bio_PrivateKey(bio.get(), nullptr, PassphraseCallback, &pass));
  OPENSSL_cleanse(pass.data(), pass.size());
  // Clears OpenSSL's error queue, so errors from this read are not seen by later OpenSSL calls.
  ERR_clear_error();
  if (!pkey)
    throw FileError(
        "The IGC signing key cannot be opened: the passphrase is wrong or the key is damaged.");
  if (EVP_PKEY_get_base_id(pkey.get()) != EVP_PKEY_RSA)
    throw FileError("The IGC signing key is not an RSA private key.");
  if (EVP_PKEY_get_bits(pkey.get()) < kMinimumKeyBits)
    throw FileError("The IGC signing key is shorter than 512 bits.");
  return pkey;
}

}  // namespace

IgcSigningKey DefaultIgcSigningKey() {
  const std::string_view pem = EmbeddedResource(kIgcPrivateKeyResource);
  if (pem.empty()) throw FileError("The built-in IGC signing key is missing.");
  return IgcSigningKey{std::string(pem), std::string(kDefaultIgcKeyPassphrase)};
}

IgcSigningKey LoadIgcSigningKey(const std::string& keyFilePath, const std::string& passphrase) {
  std::string pem;
  if (!TryReadWholeFile(keyFilePath, pem))
    throw FileError("The IGC signing key file \"" + keyFilePath + "\" cannot be read.");
  IgcSigningKey key{std::move(pem), passphrase};
  CheckIgcSigningKey(key);
  return key;
}

void CheckIgcSigningKey(const IgcSigningKey& key) { OpenPrivateKey(key); }

std::vector<std::uint8_t> SignIgcText(std::string_view text, const IgcSigningKey& key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &digest_size, EVP_sha1(), nullptr) != 1) {
    ERR_clear_error();
    throw FileError("The IGC file cannot be signed: SHA-1 is not available.");
  }
  const PkeyPtr pkey = OpenPrivateKey(key);
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(pkey.get(), nullptr));
  const std::size_t modulus_size = static_cast<std::size_t>(EVP_PKEY_get_size(pkey.get()));
  std::vector<std::uint8_t> signature(modulus_size);
  // size goes in as the buffer's capacity and comes back as the signature's length.
  std::size_t size = signature.size();
  // No signature digest is set: the padded block holds the bare digest.
  if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_sign(ctx.get(), signature.data(), &size, digest, digest_size) != 1 ||
      size > modulus_size) {
    ERR_clear_error();
    throw FileError("The IGC file cannot be signed with this key.");
  }
  // A shorter result is filled with zero bytes at its most significant end.
  if (size < modulus_size) {
    // memmove, because the two regions overlap. A 63-byte result in a 64-byte modulus moves up by
    // one byte, and byte 0 becomes zero.
    std::memmove(signature.data() + (modulus_size - size), signature.data(), size);
    std::memset(signature.data(), 0, modulus_size - size);
  }
  return signature;
}

std::string IgcSecurityRecords(const std::vector<std::uint8_t>& signature) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(signature.size() * 2);
  // Reverse order puts the least significant byte first: a signature ending in 0x0A, 0xFF gives
  // hex starting "FF0A".
  for (auto it = signature.rbegin(); it != signature.rend(); ++it) {
    hex += kHex[*it >> 4];
    hex += kHex[*it & 0x0F];
  }
  std::string records;
  // When the hex length is not a multiple of 32, the last record is shorter.
  for (std::size_t at = 0; at < hex.size(); at += kHexPerRecord)
    records += "G" + hex.substr(at, kHexPerRecord) + "\r\n";
  return records;
}

}  // namespace sky
