// SHA-256 digests, for checking downloaded files against the digests build mode
// records. The hashing is libcrypto's; nothing above the platform calls it directly.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rtl/strings.h"

namespace rtl {

class TSha256 {
public:
  TSha256();
  ~TSha256();
  TSha256(const TSha256&) = delete;
  TSha256& operator=(const TSha256&) = delete;
  void Update(const void* data, size_t count);
  // The digest of everything given, as 64 lower-case hex digits; ends the hashing.
  AnsiString HexDigest();

private:
  void* context_;
};

}  // namespace rtl
