#pragma once
// The bytes a memory read brought: field 1 of the instrument's reply is the
// hex text of the range asked for.
#include <cstddef>
#include <string>

namespace sky {

// The reply's bytes when they are exactly `length` bytes of upper-case hex
// text. Otherwise the empty text, with `why` set to a short reason ("the
// instrument sent 723 bytes instead of 1446"); `why` is left alone on
// success.
std::string ReadReplyBytes(const std::string& reply, std::size_t length, std::string& why);

}  // namespace sky
