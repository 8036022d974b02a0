/*
 * Wraps a libcrypto SHA-256 context behind an untyped pointer. The constructor creates and
 * initialises it, Update feeds bytes, and HexDigest finalises it and spells the result in hex.
 */
#include "rtl/sha256.h"

#include <openssl/evp.h>

#include "rtl/exceptions.h"

namespace rtl {

namespace {

EVP_MD_CTX* Context(void* p) { return static_cast<EVP_MD_CTX*>(p); }

}  // namespace

TSha256::TSha256() : context_(EVP_MD_CTX_new()) {
  // A constructor that throws gets no destructor call, so the context is freed here.
  if (!context_ || EVP_DigestInit_ex(Context(context_), EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(Context(context_));
    throw Exception("Cannot start a SHA-256 digest");
  }
}

TSha256::~TSha256() { EVP_MD_CTX_free(Context(context_)); }

void TSha256::Update(const void* data, size_t count) {
  if (count && EVP_DigestUpdate(Context(context_), data, count) != 1) throw Exception("SHA-256 digest failed");
}

AnsiString TSha256::HexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(Context(context_), digest, &length) != 1) throw Exception("SHA-256 digest failed");
  static const char kHex[] = "0123456789abcdef";
  AnsiString text;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first: a byte 0xA5 becomes "a5".
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

}  // namespace rtl
